#!/usr/bin/env bash
# Ten quarzel-report.exe --record of one name at once, a few times over: every
# writer succeeds (a move that meets the name held by another writer is tried
# again), the file is one writer's recording, whole, and no temporary file
# stays beside it.
# Usage: [ROUNDS=N] concurrent-writers.sh <command...>   (3 rounds by default)
set -euo pipefail

writers=10
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir files

# The leaves of a recording, one per line: the answers may differ from run to
# run (leaf 1 names the processor core the program ran on).
leaves() { grep -o '^CPUID [0-9A-F]*:' "$@"; }
"$@" --record - >recording
leaves recording >expected
[[ -s expected ]] || { echo "concurrent-writers: no recording to compare with" >&2; exit 1; }

for round in $(seq "$rounds"); do
  pids=()
  for writer in $(seq "$writers"); do
    "$@" --record files/rep 2>"err$writer" &
    pids+=($!)
  done
  failed=0
  for writer in $(seq "$writers"); do
    if ! wait "${pids[writer - 1]}"; then
      echo "concurrent-writers: round $round, writer $writer failed: $(tr -d '\r' <"err$writer")" >&2
      failed=1
    fi
  done
  ((failed == 0)) || exit 1
  if [[ $(ls -A files) != rep ]]; then
    echo "concurrent-writers: round $round left more than the file:" $(ls -A files) >&2
    exit 1
  fi
  if ! leaves files/rep | cmp -s - expected || [[ $(tail -c 1 files/rep) != "" ]]; then
    echo "concurrent-writers: round $round left no whole recording" >&2
    exit 1
  fi
done
echo "concurrent-writers: $rounds rounds of $writers writers at once, all succeeded, the file whole"
