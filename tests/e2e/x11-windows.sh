#!/usr/bin/env bash
# The real program on a private X server: the splash window while the main
# window is built, then the main window; "Exit" and the close box end it.
# Usage: x11-windows.sh <the built quarzel program>
# Screenshots go to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
source "$here/x-session.bash"
begin_session x11-windows

fail_details() {
  if [[ -f $work/events ]]; then
    echo "--- windows seen by the X server:" >&2
    cat "$work/events" >&2
  fi
}

# The value of key $2 in event line $1: key=value or key="value with blanks".
field() {
  sed -n "s/.* $2=\"\([^\"]*\)\".*/\1/p; t; s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"
}

build_xprobe
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
watch_windows

# Starts quarzel in a fresh folder, with $@ as its arguments; sets $program and
# $since, so that the map events looked at are this run's.
start() {
  folder=$(mktemp -d "$work/run.XXXX")
  mark_events
  launch "$folder" "$folder/output" "$@"
}

# Waits for the program to end; sets $status.
finish() {
  within 15 has_ended "$program" || fail "quarzel is still running"
  reap "$program"
}

# --- First run: splash, main window, screenshot, "Exit".
start
within 120 has_mapped Quarzel || fail "no main window"

splash=$(last_map "Wait calculating cpu speed")
[[ -n $splash ]] || fail "no splash window was mapped"
splash_id=$(window_of "$splash")
[[ $(field "$splash" width)x$(field "$splash" height) == 297x237 ]] ||
  fail "splash client area is not 297 x 237: $splash"
[[ $(field "$splash" state) == *_NET_WM_STATE_ABOVE* ]] || fail "splash does not stay on top: $splash"
[[ $(field "$splash" state) == *_NET_WM_STATE_SKIP_TASKBAR* ]] || fail "splash is listed in the taskbar: $splash"
[[ $(field "$splash" type) == _NET_WM_WINDOW_TYPE_SPLASH ]] || fail "splash is no splash window: $splash"
# Motif hints: functions and decorations given; move only; border and title only.
[[ $(field "$splash" motif) == 3,4,10 ]] || fail "splash has border icons: $splash"
[[ $(field "$splash" x),$(field "$splash" y) == $(((1024 - 297) / 2)),$(((768 - 237) / 2)) ]] ||
  fail "splash is not centred: $splash"

main=$(last_map Quarzel)
main_id=$(window_of "$main")
splash_gone=$(grep -n -m1 -E "^(unmap|destroy) $splash_id\$" "$work/events" | cut -d: -f1)
main_shown=$(grep -n -m1 "^map $main_id " "$work/events" | cut -d: -f1)
[[ -n $splash_gone && $splash_gone -lt $main_shown ]] ||
  fail "the splash window was not gone before the main window appeared"

# The main window as the X server has it now.
geometry=$(xwininfo -id "$main_id")
grep -q 'Absolute upper-left X: *306$' <<<"$geometry" || fail "main window not at left 306: $geometry"
grep -q 'Absolute upper-left Y: *136$' <<<"$geometry" || fail "main window not at top 136: $geometry"
grep -q 'Width: 294$' <<<"$geometry" || fail "main window not 294 wide: $geometry"
grep -q 'Height: 479$' <<<"$geometry" || fail "main window not 479 high: $geometry"
[[ $(xdotool getwindowname "$main_id") == Quarzel ]] || fail "main window title is not Quarzel"
hints=$(xprop -id "$main_id" WM_NORMAL_HINTS)
grep -q 'minimum size: 294 by 479' <<<"$hints" && grep -q 'maximum size: 294 by 479' <<<"$hints" ||
  fail "the main window can be resized: $hints"

mkdir -p "$artifacts"
within 10 painted "$main_id" || fail "the main window was not painted"
import -window root "$artifacts/windows-screen.png"
import -window "$main_id" "$artifacts/windows-main.png"
echo "screenshots: $artifacts/windows-screen.png $artifacts/windows-main.png"

# The keyboard: "Infofile" has the focus when the window gets it, Tab goes
# round the three buttons, Space presses the focused one.
xdotool windowfocus --sync "$main_id"
xdotool key --delay 100 Tab Tab Tab space
within 10 test -s "$folder/info.txt" || fail "Tab three times and Space did not press Infofile"

# "Exit" is at 248,80 in the window's client area.
client_origin "$main_id"
click 248 80
finish
((status == 0)) || fail "Exit ended quarzel with code $status"

# --- Second run, with arguments it ignores: the close box ends it.
start --help extra
within 120 has_mapped Quarzel || fail "no main window in the second run"
main_id=$(window_of "$(last_map Quarzel)")
"$work/xprobe" close "$main_id"
finish
((status == 0)) || fail "closing the window ended quarzel with code $status"

# --- Without a display: one clear line and a failure code.
output=$(DISPLAY=:none "$quarzel" 2>&1) && fail "quarzel ran without a display"
[[ $(wc -l <<<"$output") == 1 && $output == *"cannot open the X display"* ]] ||
  fail "unclear message without a display: $output"

echo "windows: all checks passed"
