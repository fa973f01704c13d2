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
# Debian's own Python, which python3-pyatspi is installed for.
python=/usr/bin/python3
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "accessibility: skipped: python3-pyatspi is not installed (scripts/setup.sh installs it)"
  exit 77
fi
if ! command -v dbus-run-session >/dev/null; then
  echo "accessibility: skipped: dbus-run-session is not installed (package dbus)"
  exit 77
fi
# A session bus of our own, where the accessibility bus starts on demand.
if [[ -z ${QUARZEL_OWN_BUS:-} ]]; then
  QUARZEL_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

report_tool=$(dirname "$quarzel")/quarzel-report
source "$here/x-session.bash"
begin_session accessibility
[[ -x $report_tool ]] || fail "no quarzel-report beside $quarzel"
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

"$report_tool" --json >"$work/report.json" || fail "quarzel-report --json failed"
folder=$(mktemp -d "$work/run.XXXX")
launch "$folder" "$work/output"
if ! "$python" "$here/accessibility.py" "$work/report.json" >"$work/tree.txt"; then
  cat "$work/tree.txt" >&2
  fail "the tree differs from the report: $(cat "$work/output")"
fi
cat "$work/tree.txt"
within 15 has_ended "$program" || fail "quarzel is still running after Exit through AT-SPI"
reap "$program"
((status == 0)) || fail "Exit ended quarzel with code $status"
echo "accessibility: all checks passed"
