#!/usr/bin/env bash
# Runs a 32-bit Windows program under 32-bit Wine through qemu-i386, as
# CTest's emulator for the 32-bit Windows build:
#   wine32.sh FOLDER PROGRAM [ARGUMENTS...]
# FOLDER is what scripts/setup-wine32.sh made: the Wine prefix, and in
# FOLDER/ready the environment the programs run in.
set -euo pipefail

folder=$1
shift
if [[ ! -f $folder/ready ]]; then
  echo "wine32: $folder/ready is missing: run scripts/setup-wine32.sh" >&2
  exit 1
fi
read -ra environment <"$folder/ready"
unset DISPLAY WAYLAND_DISPLAY
# Wine's 32-bit loader; the kernel hands it to qemu-i386.
export "${environment[@]}"
# Tests run in parallel: one of them starts Wine's services, the others wait.
source "$(dirname "${BASH_SOURCE[0]}")/wine-services.bash"
exec 9>"$folder/session.lock"
flock 9
start_wine_services /usr/lib/wine/wine /usr/lib/wine/wineserver
flock -u 9
exec 9>&-
exec /usr/lib/wine/wine "$@"
