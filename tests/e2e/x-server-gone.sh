#!/usr/bin/env bash
# The X server going away under the program: while the splash waits and
# measures the clock, and while the main window is up. The program ends at
# once, with a message that names the display it lost and an exit code (not
# a crash, not a signal), and leaves nothing in its folder.
# Usage: x-server-gone.sh <the built quarzel program>
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x-session.bash"
begin_session x-server-gone
build_xprobe

for moment in splash main; do
  start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  watch_windows
  mkdir "$work/$moment"
  launch "$work/$moment" "$work/$moment.log"
  if [[ $moment == splash ]]; then
    within 60 has_mapped "Wait calculating cpu speed" || fail "no splash: $(cat "$work/$moment.log")"
  else
    within 120 has_mapped Quarzel || fail "no main window: $(cat "$work/$moment.log")"
  fi
  kill "$xvfb_pid"
  within 30 has_ended "$program" || fail "the program went on without its X server ($moment)"
  reap "$program"
  ((status > 0 && status < 128)) ||
    fail "without its X server ($moment) the program ended with $status: $(cat "$work/$moment.log")"
  grep -q "$DISPLAY" "$work/$moment.log" ||
    fail "no message naming the display $DISPLAY ($moment, exit $status): $(cat "$work/$moment.log")"
  left=$(ls -A "$work/$moment")
  [[ -z $left ]] || fail "left in the program's folder ($moment): $left"
  echo "x-server-gone: $moment: $(head -c 200 "$work/$moment.log" | tr '\n' ' ')"
done
echo "x-server-gone: the program ends with a message and leaves nothing, both times"
