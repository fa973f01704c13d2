#!/usr/bin/env bash
# The real program at 200 % (GDK_SCALE=2) on a private X server: both windows
# twice as large in device pixels, the main window at twice its designed
# place, and its text drawn twice as tall (docs/quarzel-main-window-200.png
# shows that it is drawn at that size, not as a doubled bitmap).
# Usage: scaled.sh <the built quarzel program>
# The screenshot goes to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
source "$here/x-session.bash"
begin_session scaled

build_xprobe
start_private_xvfb "$work/xvfb.log" -screen 0 1600x1280x24 || fail "Xvfb did not start"
pids+=("$xvfb_pid")
watch_windows

folder=$(mktemp -d "$work/run.XXXX")
(cd "$folder" && GDK_SCALE=2 exec "$quarzel") >"$work/output" 2>&1 &
program=$!
pids+=("$program")
within 120 has_mapped Quarzel || fail "no main window: $(cat "$work/output")"

field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }
splash=$(last_map "Wait calculating cpu speed")
[[ $(field "$splash" width)x$(field "$splash" height) == 594x474 ]] ||
  fail "the splash is not 594 x 474 device pixels: $splash"
main=$(last_map Quarzel)
[[ $(field "$main" width)x$(field "$main" height) == 588x958 ]] ||
  fail "the main window is not 588 x 958 device pixels: $main"
[[ $(field "$main" x),$(field "$main" y) == 612,272 ]] || fail "the main window is not at 612,272: $main"

# Text at twice the size: the heading "FeatureSet" (designed at 24,168, 13
# pixels high) has ink in about twice as many rows as at 100 %.
main_id=$(window_of "$main")
within 10 painted "$main_id" || fail "the main window was not painted"
mkdir -p "$artifacts"
import -window "$main_id" "$artifacts/scaled-main.png"
echo "screenshot: $artifacts/scaled-main.png"
rows=$(convert "$artifacts/scaled-main.png" -crop 160x40+48+336 +repage -colorspace Gray \
  -threshold 30% -negate -trim -format '%h' info:)
((rows >= 16 && rows <= 30)) || fail "the heading's text is $rows device pixels high, not about 20"

xdotool mousemove --sync $((612 + 2 * 269)) $((272 + 2 * 96)) click 1 # "Exit"
within 15 has_ended "$program" || fail "quarzel is still running after Exit"
reap "$program"
((status == 0)) || fail "Exit ended quarzel with code $status"
echo "scaled: all checks passed"
