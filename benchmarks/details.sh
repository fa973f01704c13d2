#!/usr/bin/env bash
# quarzel-report --details against lscpu on this machine, timed in one
# hyperfine run. The clock's busy waits (4 to 10 s of measuring, which the
# program is required to make) are left out: live with --measure=never, which
# asks every logical processor in turn (the thread moved onto each, so on a
# busy machine it waits for each processor's turn: compare the user and
# system times there), and with this machine's processor recorded once and
# replayed, so every other cost is the real one (the hidden window's
# start-up, the operating system's facts, the decoders, the writing). Then
# the cost against the number of logical processors: the Ryzen 9 3900X's
# first processor recorded as 1, 64, 256 and 1,024.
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
  --command-name "quarzel-report --details --measure=never" "$report --details --measure=never" \
  --command-name "quarzel-report --details (replayed)" "$report --replay $work/this-machine.txt --details" \
  --command-name "lscpu" "lscpu" \
  --command-name "quarzel-report --json (replayed)" "$report --replay $work/this-machine.txt --json" \
  --command-name "quarzel-report --prometheus (replayed)" "$report --replay $work/this-machine.txt --prometheus"
cat "$work/table.md"

python3 - "$repo/tests/fixtures/cpuid-modern/amd-ryzen-9-3900x.txt" "$work" <<'PYTHON'
import sys
lines = []
for line in open(sys.argv[1], encoding="latin-1"):
    if "Logical CPU #" in line and lines:
        break
    if line.startswith("CPUID"):
        lines.append(line)
for count in (1, 64, 256, 1024):
    with open(f"{sys.argv[2]}/processors-{count}.txt", "w", encoding="latin-1") as out:
        for number in range(count):
            out.write(f"------[ Logical CPU #{number} ]------\n" + "".join(lines))
PYTHON
hyperfine --warmup 1 --runs "$runs" -N --export-markdown "$work/scaling.md" -L count 1,64,256,1024 \
  --command-name "quarzel-report --details, {count} logical processors" "$report --replay $work/processors-{count}.txt --details"
cat "$work/scaling.md"
