#!/usr/bin/env bash
# The Windows programs run alone: every DLL they import is part of Windows
# itself (the C++ run-time, libgcc and winpthread are linked in).
# Usage: imports.sh <objdump> <program.exe>...
set -euo pipefail

objdump=$1
shift
# Windows' own DLLs, in lower case; msvcrt.dll is the C library every
# Windows since 95 carries.
system=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll comdlg32.dll comctl32.dll ole32.dll oleaut32.dll msvcrt.dll ntdll.dll "
failed=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [[ -n $dlls ]] || { echo "imports: $program imports nothing, or is not a Windows program" >&2; failed=1; }
  for dll in $dlls; do
    lower=${dll,,}
    [[ $system == *" $lower "* ]] || { echo "imports: $program imports $dll" >&2; failed=1; }
  done
  echo "$(basename "$program"): $(echo $dlls)"
done
exit "$failed"
