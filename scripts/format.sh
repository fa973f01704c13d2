#!/usr/bin/env bash
# The C and C++ sources in the one format .clang-format gives them, with
# Debian's clang-format (scripts/setup.sh installs it).
#   scripts/format.sh          formats every C/C++ file git tracks, in place
#   scripts/format.sh --check  changes nothing: shows where a file differs and fails
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null ||
  { echo "format: clang-format is not installed: run scripts/setup.sh" >&2; exit 1; }
listed=$(git ls-files -- '*.c' '*.cpp' '*.h')
mapfile -t files <<<"$listed"

case ${1:-} in
  "") clang-format -i "${files[@]}" ;;
  --check)
    if ! clang-format --dry-run -Werror "${files[@]}"; then
      echo "format: the files above differ from .clang-format; scripts/format.sh formats them" >&2
      exit 1
    fi
    echo "format: ${#files[@]} files as .clang-format gives them" ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
