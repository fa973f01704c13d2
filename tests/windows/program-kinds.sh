#!/usr/bin/env bash
# The Windows programs are of the kind their build is for: quarzel-report.exe
# a console program, quarzel.exe a graphical one that carries its version and
# product name in its resources.
# Usage: program-kinds.sh <objdump> <file format> <version> <product> <quarzel-report.exe> <quarzel.exe>
# (the file format as objdump names it: pei-i386 or pei-x86-64)
set -euo pipefail

objdump=$1 format=$2 version=$3 product=$4 report=$5 program=$6
failed=0
fail() { echo "program-kinds: $*" >&2; failed=1; }

# Read whole before matching: grep -q in a pipe would end objdump with SIGPIPE.
check() {
  local file=$1 subsystem=$2 headers
  headers=$("$objdump" -f -p "$file")
  grep -q "file format $format\$" <<<"$headers" || fail "$file is not of file format $format"
  grep -q "^Subsystem.*(Windows $subsystem)" <<<"$headers" || fail "$file is not a Windows $subsystem program"
}
check "$report" CUI
check "$program" GUI

resources=$(strings -el "$program")
grep -qxF "$version" <<<"$resources" || fail "$program holds no version $version"
grep -qxF "$product" <<<"$resources" || fail "$program holds no product name $product"
((failed)) || echo "program-kinds: $(basename "$report") and $(basename "$program") are $format programs as they should be"
exit "$failed"
