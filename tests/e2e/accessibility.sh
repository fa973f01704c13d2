#!/usr/bin/env bash
# The real program as a screen reader meets it: on a private X server, in a
# D-Bus session of its own, its whole AT-SPI tree is read (python3-pyatspi,
# accessibility.py beside this script) and compared with quarzel-report
# --json on the same machine; "Update" and "Exit" are pressed through their
# actions, and the program ends with code 0. Skipped (exit code 77, with the
# reason) where pyatspi or dbus-run-session is missing.
# Usage: accessibility.sh <the built quarzel program>; quarzel-report is
# taken from the same folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/at-spi.bash"
own_bus accessibility "$@"

report_tool=$(dirname "$quarzel")/quarzel-report
source "$here/x-session.bash"
begin_session accessibility
[[ -x $report_tool ]] || fail "no quarzel-report beside $quarzel"
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

tree_as_reported ""
cat "$work/tree.txt"
echo "accessibility: all checks passed"
