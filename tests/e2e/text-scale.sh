#!/usr/bin/env bash
# The real program with a larger text setting on a private 1024 x 768 X
# server, set each way a user sets it (GDK_DPI_SCALE, Xft.dpi in the X
# resources, the desktop's XSETTINGS Xft/DPI, where a desktop's text scaling
# factor goes): both windows grow with the text, the main window's size and
# its heading's text by the same factor; a window that would not fit the
# screen so, by as much as fits. docs/quarzel-main-window-150.png is the window at 150 %.
# Usage: text-scale.sh <the built quarzel program>
# Screenshots go to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
source "$here/x-session.bash"
begin_session text-scale

build_xprobe
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
watch_windows
mkdir -p "$artifacts" "$work/config"


# case | how the text is made larger | the factor the splash grows by | the main window's
cases=(
  "as designed              | -                   | 1    | 1"
  "GDK_DPI_SCALE=1.5        | GDK_DPI_SCALE=1.5   | 1.5  | 1.5"
  "Xft.dpi: 144             | xrdb 144            | 1.5  | 1.5"
  "the desktop's Xft/DPI    | desktop 147456      | 1.5  | 1.5"
  "GDK_DPI_SCALE=1.25       | GDK_DPI_SCALE=1.25  | 1.25 | 1.25"
  "GDK_DPI_SCALE=2          | GDK_DPI_SCALE=2     | 2    | 768/479" # as high as the screen
)
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
# Checks that window $1, mapped as $2 (a map event), is $3 x $4 times $5,
# give or take 2 pixels, and within the screen.
check_size() {
  local width height factor
  factor=$(awk "BEGIN { print $5 }")
  width=$(field "$2" width) height=$(field "$2" height)
  { about "$width" "$(awk -v s="$factor" -v d="$3" 'BEGIN { print d * s }')" 2 &&
    about "$height" "$(awk -v s="$factor" -v d="$4" 'BEGIN { print d * s }')" 2; } ||
    fail "$name: $1 is $width x $height, not $3 x $4 times $5: $2"
  (($(field "$2" x) >= 0 && $(field "$2" y) >= 0 &&
    $(field "$2" x) + width <= 1024 && $(field "$2" y) + height <= 768)) ||
    fail "$name: $1 is not within the screen: $2"
}
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }
# Whether $1 is within $3 of $2 (numbers with decimals).
about() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b <= d && b - a <= d) }'; }
times() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", a * b }'; }
# The size of the ink of the heading "FeatureSet" (designed at 24,168, 13
# pixels high) in the screenshot at scale $1: "width height".
heading() {
  convert "$shot" -crop "$(times 100 "$1")x$(times 30 "$1")+$(times 20 "$1")+$(times 160 "$1")" \
    +repage -colorspace Gray -threshold 30% -negate -trim -format '%w %h' info: 2>/dev/null
}

for row in "${cases[@]}"; do
  IFS='|' read -r name how splash_scale scale <<<"$row"
  name=$(trim "$name") how=$(trim "$how") splash_scale=$(trim "$splash_scale")
  scale=$(awk "BEGIN { print $(trim "$scale") }")
  settings=(XDG_CONFIG_HOME="$work/config")
  case $how in
    # The resources stay on the server while a client is connected (the
    # probe is): Xvfb resets when its last client leaves.
    xrdb*) echo "Xft.dpi: ${how#xrdb }" | xrdb -nocpp -merge - ;;
    desktop*) start_desktop "Xft/DPI ${how#desktop }" ;;
    -) ;;
    *) settings+=("$how") ;;
  esac

  mark_events
  folder=$(mktemp -d "$work/run.XXXX")
  (cd "$folder" && exec env -u GDK_DPI_SCALE -u GDK_SCALE "${settings[@]}" "$quarzel") \
    >"$work/output" 2>&1 &
  program=$!
  pids+=("$program")
  within 120 has_mapped Quarzel || fail "$name: no main window: $(cat "$work/output")"
  main=$(last_map Quarzel)
  check_size "the main window" "$main" 294 479 "$scale"
  check_size "the splash window" "$(last_map "Wait calculating cpu speed")" 297 237 "$splash_scale"

  shot=$artifacts/text-scale-$(tr -cs "A-Za-z0-9\n" - <<<"$name").png
  painted() { [[ $(commonest_colour "$shot") == "#C0C0C0" && -n $(heading "$scale") ]]; }
  shoot "$(window_of "$main")" "$shot" painted || fail "$name: the window was not painted ($shot)"
  echo "$name: $shot"
  read -r ink_width ink_height <<<"$(heading "$scale")"
  if [[ $how == - ]]; then
    designed_width=$ink_width designed_height=$ink_height
  else
    # The heading's text grows by the window's factor, give or take its
    # hinting: a pixel or two, or a tenth.
    for measured in "width $ink_width $designed_width" "height $ink_height $designed_height"; do
      read -r measure ink designed <<<"$measured"
      want=$(awk -v d="$designed" -v s="$scale" 'BEGIN { print d * s }')
      slack=$(awk -v w="$want" 'BEGIN { print (w / 10 > 2 ? w / 10 : 2) }')
      about "$ink" "$want" "$slack" ||
        fail "$name: the heading's text is $ink pixels in $measure, not about $want ($shot)"
    done
  fi

  kill "$program"
  reap "$program"
  end_desktop
  [[ $how != xrdb* ]] || xrdb -nocpp -remove
done
echo "text-scale: all checks passed"
