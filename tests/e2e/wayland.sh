#!/usr/bin/env bash
# The real program on GTK's Wayland backend: under weston's headless
# compositor, with no X display at all, its windows come up and its AT-SPI
# tree is the one on X11 (accessibility.py against quarzel-report --json);
# "Update" and "Exit" pressed through their actions end it with code 0.
# Skipped (exit code 77, with the reason) where weston, pyatspi or
# dbus-run-session is missing or weston cannot start here.
# Usage: wayland.sh <the built quarzel program>; quarzel-report is taken from
# the same folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/at-spi.bash"
skip() {
  echo "wayland: skipped: $*"
  exit 77
}
command -v weston >/dev/null || skip "weston is not installed (scripts/setup.sh installs it)"
own_bus wayland "$@"

report_tool=$(dirname "$quarzel")/quarzel-report
source "$here/x-session.bash"
begin_session wayland
[[ -x $report_tool ]] || fail "no quarzel-report beside $quarzel"

# A compositor of our own: its socket in a runtime folder of our own, no X.
unset DISPLAY
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=quarzel-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
  >"$work/weston.log" 2>&1 &
pids+=($!)
within 10 test -S "$XDG_RUNTIME_DIR/$socket" ||
  skip "weston's headless compositor did not start here: $(tail -n 3 "$work/weston.log")"
export WAYLAND_DISPLAY=$socket

tree_as_reported " on Wayland"
echo "wayland: all checks passed"
