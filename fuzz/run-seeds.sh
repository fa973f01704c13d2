#!/usr/bin/env bash
# Runs a harness once over its seeds and the empty input, without fuzzing:
# a check that the harness and the program it checks still agree, so that a
# change to the program is caught by the test run and not only by
# scripts/fuzz.sh. The seeds are made in a temporary folder.
# Usage: fuzz/run-seeds.sh HARNESS SEED_MAKER|- FIXTURE...
set -euo pipefail

harness=$1 maker=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
: >"$work/seeds/empty"
if [[ $maker == - ]]; then
  cp "$@" "$work/seeds/"
else
  "$maker" "$@" "$work/seeds"
fi
"$harness" -runs=0 "$work/seeds" 2>"$work/log" || { tail -n 60 "$work/log" >&2; exit 1; }
grep -E '^#[0-9]+' "$work/log" | tail -n 1
