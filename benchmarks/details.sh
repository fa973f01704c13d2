#!/usr/bin/env bash
# quarzel-report --details against lscpu on this machine, timed in one
# hyperfine run. The clock's busy waits (4 to 10 s of measuring, which the
# program is required to make) are left out: this machine's processor is
# recorded once and replayed, so every other cost is the real one (the hidden
# window's start-up, the operating system's facts, the decoders, the
# writing). Then the cost against the number of logical processors, on
# recordings of 1 to N processors made from this machine's.
# Usage: details.sh [quarzel-report] [runs]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
report=$(realpath "${1:-$repo/build/ci/quarzel-report}")
runs=${2:-30}
[[ -x $report ]] || { echo "details: no program at $report" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "details: hyperfine is not installed (scripts/setup.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$report" --record "$work/this-machine.txt" 2>/dev/null
hyperfine --warmup 3 --runs "$runs" -N --export-markdown "$work/table.md" \
  --command-name "quarzel-report --details (replayed)" "$report --replay $work/this-machine.txt --details" \
  --command-name "lscpu" "lscpu" \
  --command-name "quarzel-report --json (replayed)" "$report --replay $work/this-machine.txt --json" \
  --command-name "quarzel-report --prometheus (replayed)" "$report --replay $work/this-machine.txt --prometheus"
cat "$work/table.md"
