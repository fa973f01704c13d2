#!/usr/bin/env bash
# Runs a Windows test program under Wine in a multi-byte code page, Japanese
# Windows' 932, which Wine takes from a Japanese locale, built here for the
# run. QUARZEL_CODE_PAGE tells the program which code page to expect.
# Usage: multibyte.sh EMULATOR... PROGRAM [ARGUMENTS...]
# Exit code 77 (skipped) when the locale cannot be built.
set -euo pipefail

locales=$(mktemp -d)
trap 'rm -rf "$locales"' EXIT
# localedef warns about the source and still builds it.
localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1 || true
if [[ ! -d $locales/ja_JP.UTF-8 ]]; then
  echo "multibyte: the ja_JP locale cannot be built here" >&2
  exit 77
fi
LOCPATH=$locales LC_ALL=ja_JP.UTF-8 QUARZEL_CODE_PAGE=932 "$@"
