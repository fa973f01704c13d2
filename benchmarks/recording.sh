#!/usr/bin/env bash
# Recordings: the time and peak memory (/usr/bin/time -v) of recording every
# logical processor of this machine with quarzel-report --record, of reading
# the largest recording in tests/fixtures/cpuid-modern, and of reading a
# generated recording of 1,024 logical processors with 256 answers each, the
# most the reader accepts (kMaxRecordingAnswers). Each is run RUNS times.
# Usage: recording.sh [BUILD FOLDER] [RUNS]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$repo/build/default}")
runs=${2:-3}
report=$build/quarzel-report
reader=$build/benchmarks/bench_read_recording
for program in "$report" "$reader"; do
  [[ -x $program ]] || { echo "recording: no program at $program (build the folder first)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "LABEL: 12.3 ms, 4567 kB peak" of one run of the command.
measure() {
  local label=$1
  shift
  /usr/bin/time -v -o "$work/time" "$@" >"$work/out" 2>"$work/err" ||
    { echo "recording: $label failed: $(cat "$work/err")" >&2; exit 1; }
  awk -v label="$label" '
    /Elapsed \(wall clock\)/ { n = split($NF, part, ":"); seconds = part[n] + 60 * part[n - 1] }
    /Maximum resident set size/ { peak = $NF }
    END { printf "%s: %.1f ms, %d kB peak\n", label, seconds * 1000, peak }' "$work/time"
}

# 1,024 processors of 256 answers: 64 leaves of four subleaves each.
python3 - "$work/1024.txt" <<'PY'
import sys
with open(sys.argv[1], "w") as out:
    for cpu in range(1024):
        out.write(f"------[ CPUID Registers / Logical CPU #{cpu} ]------\n")
        for leaf in range(64):
            for subleaf in range(4):
                out.write(f"CPUID {leaf:08X}: {cpu:08X}-{leaf:08X}-{subleaf:08X}-00000000 [SL {subleaf:02X}]\n")
PY
largest=$(ls -S "$repo"/tests/fixtures/cpuid-modern/*.txt | head -1)
nothing=$work/nothing.txt
: >"$nothing"

echo "recording: $(nproc) logical processors here, $runs runs each"
for ((run = 1; run <= runs; ++run)); do
  measure "record this machine" "$report" --record "$work/here.txt"
  measure "read nothing (the reader's own floor)" "$reader" "$nothing"
  measure "read $(basename "$largest") ($(wc -c <"$largest") bytes)" "$reader" "$largest"
  measure "read 1,024 processors ($(wc -c <"$work/1024.txt") bytes)" "$reader" "$work/1024.txt"
  cat "$work/out"
done
