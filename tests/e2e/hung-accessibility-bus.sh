#!/usr/bin/env bash
# A session whose accessibility bus accepts connections but never answers
# (a hung screen-reader registry): the program says so and starts all the
# same, waiting 10 s for the bus (kAccessibilityBusWait), not D-Bus's 25 s a
# call, for ever.
# Usage: hung-accessibility-bus.sh <the built quarzel program>
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x-session.bash"
begin_session hung-accessibility-bus
build_xprobe
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
watch_windows

# A bus that takes every connection and never says a word.
bus=$work/hung-bus
python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(64)
held = []
while True:
    held.append(server.accept()[0])
' "$bus" &
pids+=($!)
within 60 test -S "$bus" || fail "the hung bus did not start"

mkdir "$work/run"
started=$SECONDS
AT_SPI_BUS_ADDRESS=unix:path=$bus DBUS_SESSION_BUS_ADDRESS=unix:path=$bus \
  launch "$work/run" "$work/output"
within 120 has_mapped Quarzel || fail "no main window: $(cat "$work/output")"
took=$((SECONDS - started))
grep -q "the accessibility bus has not answered in 10 s" "$work/output" ||
  fail "no word of the bus: $(cat "$work/output")"
echo "hung-accessibility-bus: the main window after $took s"
