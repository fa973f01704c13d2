# What the tests that read the running program through AT-SPI share: the
# things they need, a D-Bus session of their own, and the tree checked
# against quarzel-report --json with "Update" and "Exit" pressed.

# Debian's own Python, which python3-pyatspi is installed for.
python=/usr/bin/python3

# Exits 77 (skipped), naming what is missing, without pyatspi or
# dbus-run-session; else runs the script again, with ARGS, in a session bus
# of its own, where the accessibility bus starts on demand.
#   own_bus NAME ARGS...
own_bus() {
  local name=$1
  shift
  if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "$name: skipped: python3-pyatspi is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
  if ! command -v dbus-run-session >/dev/null; then
    echo "$name: skipped: dbus-run-session is not installed (package dbus)"
    exit 77
  fi
  if [[ -z ${QUARZEL_OWN_BUS:-} ]]; then
    QUARZEL_OWN_BUS=1 exec dbus-run-session -- bash "$0" "$@"
  fi
}

# Starts $quarzel in a fresh folder, compares its tree with the report of
# $report_tool (accessibility.py), which presses "Update" and "Exit", and
# checks that the program ends with code 0. WHERE names the display in the
# message of a tree that differs.
#   tree_as_reported WHERE
tree_as_reported() {
  "$report_tool" --json >"$work/report.json" || fail "quarzel-report --json failed"
  local folder
  folder=$(mktemp -d "$work/run.XXXX")
  launch "$folder" "$work/output"
  if ! "$python" "$here/accessibility.py" "$work/report.json" >"$work/tree.txt"; then
    cat "$work/tree.txt" >&2
    fail "the tree$1 differs from the report: $(cat "$work/output")"
  fi
  within 15 has_ended "$program" || fail "quarzel is still running after Exit through AT-SPI"
  reap "$program"
  ((status == 0)) || fail "Exit ended quarzel with code $status: $(cat "$work/output")"
}
