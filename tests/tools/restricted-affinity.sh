#!/usr/bin/env bash
# quarzel-report --record with its affinity restricted to one logical
# processor, as taskset -c sets it: that processor alone is recorded, and the
# others are counted, in the file and on standard error.
# Usage: restricted-affinity.sh PROGRAM... (an emulator and its arguments first)
set -euo pipefail

fail() { echo "restricted-affinity: $*" >&2; exit 1; }
read -ra cpus <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
((${#cpus[@]} >= 2)) || { echo "restricted-affinity: this program may run on one processor only"; exit 77; }
cpu=${cpus[1]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

taskset -c "$cpu" "$@" --record - >"$work/out" 2>"$work/err" || fail "--record failed: $(cat "$work/err")"
tr -d '\r' <"$work/out" >"$work/recording"
headers=$(grep -c '^------\[' "$work/recording" || true)
((headers == 1)) || fail "$headers sections, not 1"
grep -qxF -- "------[ CPUID Registers / Logical CPU #$cpu ]------" "$work/recording" ||
  fail "no section of processor $cpu: $(grep '^------\[' "$work/recording")"
note=$(tr -d '\r' <"$work/err" | sed -n 's/^quarzel-report: \(.* not recorded: .*\)$/\1/p')
[[ $note =~ ^[1-9][0-9]*\ logical\ processors?\ (is|are)\ not\ recorded: ]] ||
  fail "standard error does not count the skipped: $(cat "$work/err")"
grep -qxF "# $note" "$work/recording" || fail "the file does not count the skipped"
echo "restricted-affinity: processor $cpu recorded; $note"
