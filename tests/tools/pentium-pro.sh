#!/usr/bin/env bash
# The static 32-bit quarzel-report needs a Pentium Pro or later: the C and C++
# run-times it is linked with use the instructions that processor brought
# (CMOV, FCOMI). Under QEMU as a Pentium it ends by an illegal instruction
# before any report; as a Pentium II it gives the golden report.
# Usage: pentium-pro.sh <qemu-i386> <recordings folder> <golden folder> <program>
set -euo pipefail

(($# == 4)) || { echo "usage: pentium-pro.sh <qemu-i386> <recordings> <goldens> <program>" >&2; exit 2; }
qemu=$1 recordings=$2 goldens=$3 program=$4
recording=pentium-iii-katmai.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Before the Pentium Pro: SIGILL (128 + 4 from the shell), and no report.
status=0
"$qemu" -cpu pentium "$program" --replay "$recordings/$recording" >"$work/report" \
  2>"$work/errors" || status=$?
if ((status != 128 + 4)); then
  echo "pentium-pro: as a Pentium, the program ended with status $status, not by SIGILL:" >&2
  cat "$work/errors" >&2
  exit 1
fi
if [[ -s $work/report ]]; then
  echo "pentium-pro: as a Pentium, the program wrote a report before its illegal instruction" >&2
  exit 1
fi
echo "pentium-pro: as a Pentium, an illegal instruction ($(tr -d '\n' <"$work/errors"))"

# The first processor with those instructions runs it.
mkdir "$work/recordings" "$work/goldens"
cp "$recordings/$recording" "$work/recordings/"
cp "$goldens/$recording" "$work/goldens/"
bash "$(dirname "${BASH_SOURCE[0]}")/goldens.sh" "$work/recordings" "$work/goldens" \
  "$qemu" -cpu pentium2 "$program"
echo "pentium-pro: as a Pentium II, the golden report"
