#!/usr/bin/env bash
# The 32-bit programs for Windows XP import only Windows' own DLLs, and
# nothing newer than Windows XP: winpthread's GetTickCount64 is the one to
# watch.
# Usage: xp-imports.sh <objdump> <program.exe>...
set -euo pipefail

objdump=$1
failed=0
bash "$(dirname "${BASH_SOURCE[0]}")/imports.sh" "$@" || failed=1
shift
for program in "$@"; do
  imports=$("$objdump" -p "$program")
  if grep GetTickCount64 <<<"$imports"; then
    echo "xp-imports: the Windows XP program $program calls GetTickCount64" >&2
    failed=1
  fi
done
exit "$failed"
