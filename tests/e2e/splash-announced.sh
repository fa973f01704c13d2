#!/usr/bin/env bash
# The splash window as a screen reader meets it: a listener of window events,
# registered before the program starts (splash-announced.py beside this
# script), hears the splash window ("Wait calculating cpu speed") announced
# while it is on the screen, before the main window, although the program
# measures the processor meanwhile and answers nothing. Then the main window
# is closed and the program ends with code 0. Skipped (exit code 77, with the
# reason) where pyatspi or dbus-run-session is missing.
# Usage: splash-announced.sh <the built quarzel program>
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/at-spi.bash"
own_bus splash-announced "$@"

source "$here/x-session.bash"
begin_session splash-announced
fail_details() { cat "$work/heard" "$work/output" >&2 2>/dev/null || true; }
build_xprobe
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
watch_windows

"$python" "$here/splash-announced.py" >"$work/heard" 2>&1 &
listener=$!
pids+=("$listener")
within 30 grep -qx listening "$work/heard" || fail "the listener did not start"

folder=$(mktemp -d "$work/run.XXXX")
launch "$folder" "$work/output"
wait "$listener" || fail "what the listener heard:"
within 60 has_mapped Quarzel || fail "no main window"
"$work/xprobe" close "$(window_of "$(first_map Quarzel)")"
within 15 has_ended "$program" || fail "quarzel did not end when its window was closed"
reap "$program"
((status == 0)) || fail "closing the window ended quarzel with code $status"
cat "$work/heard"
echo "splash-announced: all checks passed"
