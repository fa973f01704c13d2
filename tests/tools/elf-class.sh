#!/usr/bin/env bash
# The Linux programs are built for the processor their build is for: a 32-bit
# build makes 32-bit x86 ELF files, the others 64-bit x86-64 ones.
# Usage: elf-class.sh <32|64> <program>...
set -euo pipefail

bits=$1
shift
# The bytes of a file at an offset, in hex: bytes FILE OFFSET COUNT.
bytes() { od -An -tx1 -j"$2" -N"$3" "$1" | tr -d ' \n'; }

# bits  class (byte 4)  machine (bytes 18-19)
case $bits in
  32) class=01 machine=0300 ;;  # ELFCLASS32, EM_386
  64) class=02 machine=3e00 ;;  # ELFCLASS64, EM_X86_64
  *) echo "usage: elf-class.sh <32|64> <program>..." >&2; exit 2 ;;
esac
failed=0
for program in "$@"; do
  found_class=$(bytes "$program" 4 1)
  found_machine=$(bytes "$program" 18 2)
  if [[ $(bytes "$program" 0 4) != 7f454c46 || $found_class != "$class" ||
        $found_machine != "$machine" ]]; then
    echo "elf-class: $program is not a $bits-bit x86 ELF file (class $found_class, machine $found_machine)" >&2
    failed=1
  else
    echo "elf-class: $(basename "$program") is a $bits-bit x86 ELF file"
  fi
done
exit "$failed"
