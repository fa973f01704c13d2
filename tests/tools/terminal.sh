#!/usr/bin/env bash
# The built quarzel-report on a real terminal and on a pipe, with a recording
# whose vendor id holds CR, LF and an escape sequence: the terminal is shown
# \xNN for each of those bytes, the pipe gets them as they are.
# Usage: terminal.sh <command...>
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' 'CPUID 00000000: 00000001-0A0D4141-42426D31-5B1B4242' \
  'CPUID 00000001: 00000673-00000000-00000000-00800010' >"$work/crafted.txt"
command=$(printf '%q ' "$@" --replay "$work/crafted.txt")

"$@" --replay "$work/crafted.txt" >"$work/piped"
if [[ $(sed -n 3,4p "$work/piped") != $'Vendor: AA\r\nBB\e[1mBB\r' ]]; then
  echo "terminal: the pipe did not get the vendor id's bytes" >&2
  exit 1
fi

# script(1) gives the command a terminal of its own and copies what it shows.
script --quiet --return --command "$command" /dev/null </dev/null >"$work/shown"
if ! grep -qF 'Vendor: AA\x0D\x0ABB\x1B[1mBB' "$work/shown"; then
  echo "terminal: the vendor line is not shown escaped:" >&2
  cat -A "$work/shown" >&2
  exit 1
fi
if grep -qa $'\e' "$work/shown"; then
  echo "terminal: an escape byte reached the terminal" >&2
  exit 1
fi
echo "terminal: escaped on a terminal, exact on a pipe"
