#!/usr/bin/env bash
# Where the keyboard goes after a message box, under a window manager
# (openbox, on a display of the test's own) with another program open: the
# main window is active again and "Infofile" has the focus, so that Enter on
# the box and then Space press "Infofile" again.
# Usage: focus-after-box.sh <the built quarzel program>
# Exit code 77 (skipped) when openbox is missing or does not start.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x-session.bash"
begin_session focus-after-box
command -v openbox >/dev/null || {
  echo "$script_name: skipped: openbox is not installed (scripts/setup.sh installs it)"
  exit 77
}

start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
if ! within 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'; then
  echo "$script_name: skipped: openbox did not start:" $(head -c 500 "$work/openbox.log")
  exit 77
fi

active() { xdotool getactivewindow getwindowname 2>/dev/null || echo "(none)"; }
# The other program, active first.
xmessage -geometry +0+0 "another program" &
pids+=($!)
# (On a busy machine the window manager may map it without handing it the
# focus yet: the test asks for the focus itself, as a click would.)
within 20 bash -c 'xdotool search --name "^xmessage$" >/dev/null 2>&1' ||
  fail "the other program's window did not come"
within 20 bash -c 'xdotool search --name "^xmessage$" windowactivate 2>/dev/null
  [[ $(xdotool getactivewindow getwindowname 2>/dev/null) == xmessage ]]' ||
  fail "the other program is not active: $(active)"

mkdir "$work/run"
launch "$work/run" "$work/output"
within 120 bash -c '[[ $(xdotool getactivewindow getwindowname 2>/dev/null) == Quarzel ]]' ||
  fail "the main window is not active: $(active)"
main=$(xdotool getactivewindow)
# The splash gone: the main window is the program's only one on screen.
within 60 bash -c '[[ $(xdotool search --onlyvisible --class quarzel | wc -l) == 1 ]]' ||
  fail "the splash stayed"

# "Infofile" is focused when the window opens; where info.txt cannot be
# written (a folder of that name) its press shows an error box.
mkdir "$work/run/info.txt"
xdotool key space
within 20 bash -c "[[ \$(xdotool getactivewindow) != $main ]]" || fail "no error box"
box=$(xdotool getactivewindow)
xdotool key Return
within 10 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the box stayed"
within 10 bash -c "[[ \$(xdotool getactivewindow) == $main ]]" ||
  fail "after the box, the active window is \"$(active)\", not the main window"
rmdir "$work/run/info.txt"
xdotool key space
within 20 test -s "$work/run/info.txt" || fail "Space after the box did not press Infofile"
echo "$script_name: the main window active and Infofile focused after the box"
