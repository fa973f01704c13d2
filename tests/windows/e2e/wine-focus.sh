#!/usr/bin/env bash
# Where the keyboard goes after a message box, under a window manager with
# another program open: quarzel.exe's main window is active again and
# "Infofile" has the focus, after "Infofile"'s error box (a read-only
# info.txt) and after the error box at start-up. Windows are Wine's own X
# windows here, managed by openbox on a display of the test's own; the other
# program is Wine's Notepad, active before Quarzel was.
#
# Usage: wine-focus.sh QUARZEL.EXE PROBE.EXE
# Exit code 77 (skipped) when openbox is missing or does not start.
set -euo pipefail

quarzel=$(realpath "$1") probe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../e2e/x-session.bash"
begin_session "focus under a window manager"
poll_every=0.2
command -v openbox >/dev/null || {
  echo "$script_name: skipped: openbox is not installed (scripts/setup.sh installs it)"
  exit 77
}
source "$here/wine-session.bash"
# A prefix of the build's own whose windows are X windows of their own, as
# the window manager sees them (no Wine desktop).
wine_session "$quarzel" wineprefix-managed || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w

start_xvfb || fail "Xvfb did not start"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
if ! within 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'; then
  echo "$script_name: skipped: openbox did not start:" $(head -c 500 "$work/openbox.log")
  exit 77
fi

ask() { "$wine" "$probe" "$@" 2>/dev/null | tr -d '\r'; }
active() { ask active Quarzel || true; }
focus() { ask focus Quarzel; }
# The main window active and "Infofile" focused, $1 saying after what.
# Waits for the main window to be active with the focus on Infofile, as
# whatever the window manager does after a box takes its time.
back() { ask active Quarzel >/dev/null && [[ $(focus) == Infofile ]]; }
expect_back() {
  within 10 back && return
  ask active Quarzel >/dev/null ||
    fail "after $1, the active window is \"$(active)\", not Quarzel's main window"
  fail "after $1, the focus is on \"$(focus)\", not on Infofile"
}
launch_exe() {
  (cd "$work/run" && exec "$wine" "$quarzel") >/dev/null 2>&1 &
  program=$!
  pids+=("$program")
}
close_quarzel() {
  ask close Quarzel >/dev/null || fail "the main window cannot be closed"
  within 30 has_ended "$program" || fail "closing did not end the program"
  reap "$program"
  ((status == 0)) || fail "the program ended with code $status"
}
mkdir -p "$work/run"

# The other program, active first.
"$wine" notepad >/dev/null 2>&1 &
pids+=($!)
notepad="Untitled - Notepad"
within 60 ask window "$notepad" >/dev/null || fail "Notepad did not come up"
within 10 ask active "$notepad" >/dev/null || fail "Notepad is not active: \"$(ask active "$notepad")\""

launch_exe
within 120 ask window Quarzel >/dev/null || fail "no main window"
expect_back "the main window opened"

# "Infofile" writes info.txt; with it read-only, a second press shows an
# error box, and OK closes it.
ask press Quarzel Infofile >/dev/null || fail "no Infofile button"
within 20 test -s "$work/run/info.txt" || fail "Infofile wrote no info.txt"
chmod a-w "$work/run/info.txt"
ask press Quarzel Infofile >/dev/null
within 20 bash -c "'$wine' '$probe' boxes 2>/dev/null | grep -q ." || fail "no error box for a read-only info.txt"
ask press-box OK >/dev/null || fail "no OK in the error box"
within 10 bash -c "! '$wine' '$probe' boxes 2>/dev/null | grep -q ." || fail "the error box stayed"
expect_back "Infofile's error box"
chmod u+w "$work/run/info.txt"
close_quarzel

# The error box at start-up, above the splash: the build number as a number,
# not a text, makes reading it fail.
ask active "$notepad" >/dev/null || within 10 ask away "$notepad" >/dev/null ||
  fail "Notepad could not be made active again"
buildNumber=$("$wine" reg query "$numberKey" /v CurrentBuildNumber 2>/dev/null |
  tr -d '\r' | awk '$1 == "CurrentBuildNumber" { print $3 }')
[[ -n $buildNumber ]] || fail "the prefix has no build number"
"$wine" reg add "$numberKey" /v CurrentBuildNumber /t REG_DWORD /d 1 /f >/dev/null 2>&1
launch_exe
within 120 bash -c "'$wine' '$probe' boxes 2>/dev/null | grep -q ." || fail "no error box at start-up"
ask press-box OK >/dev/null || fail "no OK in the start-up error box"
within 120 ask window Quarzel >/dev/null || fail "start-up did not go on after the error box"
expect_back "the start-up error box"
restore_build_number
buildNumber=
close_quarzel

echo "$script_name: the main window active and Infofile focused after both error boxes"
