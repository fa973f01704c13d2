#!/usr/bin/env bash
# The real program on a private X server: the splash window while the main
# window is built, then the main window; "Exit" and the close box end it.
# Usage: windows.sh <the built quarzel program>
# Screenshots go to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "windows: $*" >&2
  if [[ -f $work/events ]]; then
    echo "--- windows seen by the X server:" >&2
    cat "$work/events" >&2
  fi
  exit 1
}

# Waits up to $1 seconds for the command that follows to succeed.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The value of key $2 in event line $1: key=value or key="value with blanks".
field() {
  sed -n "s/.* $2=\"\([^\"]*\)\".*/\1/p; t; s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"
}

${CC:-cc} -O1 -o "$work/xprobe" "$here/xprobe.c" -lX11 || fail "cannot build the X probe"

# A display of our own, on a number nobody uses, never the session's.
session=${DISPLAY:-}
session=${session#*:}
session=${session%%.*}
for ((number = 50; number < 250; number++)); do
  [[ $number != "$session" && ! -e /tmp/.X$number-lock && ! -e /tmp/.X11-unix/X$number ]] || continue
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  if within 20 bash -c "kill -0 $xvfb 2>/dev/null && test -e /tmp/.X11-unix/X$number"; then
    pids+=("$xvfb")
    break
  fi
  kill "$xvfb" 2>/dev/null || true # lost the number to someone else: try the next
done
((number < 250)) || fail "no free display for Xvfb: $(cat "$work/xvfb.log")"
export DISPLAY=:$number

"$work/xprobe" watch >"$work/events" &
pids+=($!)
within 10 grep -qx ready "$work/events" || fail "the X probe did not start"

# The last window titled $1 mapped since the current run started.
mapped() { tail -n +$((since + 1)) "$work/events" | grep "^map .* title=\"$1\"" | tail -n1; }
has_mapped() { [[ -n $(mapped "$1") ]]; }

# Starts quarzel in a fresh folder, with $@ as its arguments; sets $program.
start() {
  local folder
  folder=$(mktemp -d "$work/run.XXXX")
  since=$(wc -l <"$work/events")
  (cd "$folder" && exec "$quarzel" "$@") >"$folder/output" 2>&1 &
  program=$!
  pids+=("$program")
}

# Waits for the program to end; sets $status.
finish() {
  within 15 bash -c "! kill -0 $program 2>/dev/null" || fail "quarzel is still running"
  status=0
  wait "$program" || status=$?
}

# --- First run: splash, main window, screenshot, "Exit".
start
within 120 has_mapped Quarzel || fail "no main window"

splash=$(mapped "Wait calculating cpu speed")
[[ -n $splash ]] || fail "no splash window was mapped"
splash_id=$(awk '{print $2}' <<<"$splash")
[[ $(field "$splash" width)x$(field "$splash" height) == 297x237 ]] ||
  fail "splash client area is not 297 x 237: $splash"
[[ $(field "$splash" state) == *_NET_WM_STATE_ABOVE* ]] || fail "splash does not stay on top: $splash"
# Motif hints: functions and decorations given; move only; border and title only.
[[ $(field "$splash" motif) == 3,4,10 ]] || fail "splash has border icons: $splash"
[[ $(field "$splash" x),$(field "$splash" y) == $(((1024 - 297) / 2)),$(((768 - 237) / 2)) ]] ||
  fail "splash is not centred: $splash"

main=$(mapped Quarzel)
main_id=$(awk '{print $2}' <<<"$main")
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
sleep 0.5 # let the first paint of the main window reach the server
import -window root "$artifacts/windows-screen.png"
import -window "$main_id" "$artifacts/windows-main.png"
echo "screenshots: $artifacts/windows-screen.png $artifacts/windows-main.png"

# "Exit" is at 248,80, 43 x 33, in the window's client area.
xdotool mousemove --sync $((306 + 248 + 21)) $((136 + 80 + 16)) click 1
finish
((status == 0)) || fail "Exit ended quarzel with code $status"

# --- Second run, with arguments it ignores: the close box ends it.
start --help extra
within 120 has_mapped Quarzel || fail "no main window in the second run"
main_id=$(mapped Quarzel | awk '{print $2}')
"$work/xprobe" close "$main_id"
finish
((status == 0)) || fail "closing the window ended quarzel with code $status"

# --- Without a display: one clear line and a failure code.
output=$(DISPLAY=:none "$quarzel" 2>&1) && fail "quarzel ran without a display"
[[ $(wc -l <<<"$output") == 1 && $output == *"cannot open the X display"* ]] ||
  fail "unclear message without a display: $output"

echo "windows: all checks passed"
