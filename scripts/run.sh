#!/usr/bin/env bash
# The README's run command: installs what is missing, builds and runs Quarzel.
#
# Without a display it still shows what the program does: it runs it on a
# virtual X display, waits for the main window, saves a screenshot of it to
# artifacts/quarzel-main-window.png, says so, and closes the program again.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset default
cmake --build --preset default
program=$root/build/default/quarzel

if [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1; then
  exec "$program"
fi

shot=$root/artifacts/quarzel-main-window.png
work=$(mktemp -d)
xvfb=
app=
stop() {
  [[ -n $app ]] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap 'stop || true' EXIT

echo "run: no display here; starting a virtual one (Xvfb)"
source "$root/scripts/xvfb.bash"
start_private_xvfb "$work/xvfb.log" -screen 0 1280x1024x24 ||
  { cat "$work/xvfb.log" >&2; echo "run: Xvfb did not start" >&2; exit 1; }
xvfb=$xvfb_pid

# The program measures the processor for several seconds behind its splash
# window before the main window appears.
echo "run: starting quarzel on display $DISPLAY; measuring takes several seconds"
(cd "$work" && exec "$program") &
app=$!
window=
for _ in $(seq 240); do
  window=$(xdotool search --onlyvisible --name '^Quarzel$' 2>/dev/null | head -n 1) || true
  [[ -n $window ]] && break
  if ! kill -0 "$app" 2>/dev/null; then
    wait "$app" && status=0 || status=$?
    app=
    echo "run: quarzel ended (exit code $status) before its main window appeared" >&2
    exit 1
  fi
  sleep 0.5
done
[[ -n $window ]] || { echo "run: the main window did not appear within two minutes" >&2; exit 1; }

sleep 1  # let it finish drawing
mkdir -p "$(dirname "$shot")"
import -window "$window" "$shot"
echo "run: the main window of Quarzel is saved as $shot"
