#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine, as CTest's emulator for the
# Windows build: wine.sh PREFIX PROGRAM [ARGUMENTS...]
#
# PREFIX is a Wine prefix of the build's own (inside the build tree), made on
# the first run: no dialogs, no downloads of Wine's Mono or Gecko add-ons, and
# no display, which the console programs do not need.
set -euo pipefail

prefix=$(realpath -m "$1")  # Wine takes absolute prefixes only
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# Tests run in parallel: one of them makes the prefix and starts Wine's
# services, the others wait.
source "$(dirname "${BASH_SOURCE[0]}")/wine-services.bash"
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [[ ! -f $prefix/system.reg ]]; then
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
fi
start_wine_services "$wine" wineserver
flock -u 9
exec 9>&-

exec "$wine" "$@"
