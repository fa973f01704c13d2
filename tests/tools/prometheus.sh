#!/usr/bin/env bash
# quarzel-report --prometheus through Debian's promtool: "check metrics" finds
# nothing on every recorded processor, on one whose texts hold every byte a
# label value must escape or that is no UTF-8, and on this machine; and the
# crafted texts read back as the bytes they were. Skipped (77) without promtool.
# Usage: prometheus.sh <recordings folder> <today's recordings folder> <command...>
set -euo pipefail

recordings=$1
modern=$2
shift 2
command -v promtool >/dev/null ||
  { echo "prometheus: skipped: promtool is not installed (scripts/setup.sh installs prometheus)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "prometheus: $*" >&2
  failures=$((failures + 1))
}

# A vendor id of a quotation mark, a backslash, a line feed, a byte of no
# UTF-8 and a NUL; a brand string with the same.
printf '%s\n' 'CPUID 00000000: 00000001-5C0A2241-00E94241-00FF4342' \
  'CPUID 00000001: 00000673-00000000-00000000-00800010' \
  'CPUID 80000000: 80000004-00000000-00000000-00000000' \
  'CPUID 80000002: 6F22200A-5C226B6F-FF5C0A22-0000E920' >"$work/odd-bytes.txt"

check() {
  local name=$1
  shift
  if ! "$@" --prometheus >"$work/metrics" 2>"$work/errors"; then
    fail "$name: the tool failed: $(cat "$work/errors")"
    return
  fi
  grep -q '^quarzel_processor_info{vendor_id=' "$work/metrics" || fail "$name: no info metric"
  if ! promtool check metrics <"$work/metrics" >"$work/lint" 2>&1 || [[ -s $work/lint ]]; then
    fail "$name: promtool check metrics: $(cat "$work/lint")"
    cat "$work/metrics" >&2
  fi
}

for recording in "$recordings"/*.txt "$modern"/*.txt "$work/odd-bytes.txt"; do
  check "$(basename "$recording")" "$@" --replay "$recording"
done
# The escaped label values as the exposition format's reader takes them back.
"$@" --replay "$work/odd-bytes.txt" --prometheus | grep -a '^quarzel_processor_info' >"$work/info"
python3 - "$work/info" <<'PYTHON' || fail "the info metric's labels do not read back"
import sys
line = open(sys.argv[1], "rb").read().decode("utf-8").rstrip("\n")
# The vendor id A " LF \ B C ff NUL A B e9 NUL; the brand string LF, blank,
# "ook" \ " LF \ ff, blank, e9.
expected = ('quarzel_processor_info{vendor_id="A\\"\\n\\\\BC\u00ff\u0000AB\u00e9\u0000",'
            'brand="\\n \\"ook\\"\\\\\\"\\n\\\\\u00ff \u00e9"} 1')
if line != expected:
    sys.exit(f"{line!r} is not {expected!r}")
PYTHON
check "this machine" "$@"

[[ $failures -eq 0 ]] || exit 1
echo "prometheus: promtool finds nothing to say on $(ls "$recordings"/*.txt "$modern"/*.txt | wc -l) recordings, odd bytes and this machine"
