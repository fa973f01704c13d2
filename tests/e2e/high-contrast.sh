#!/usr/bin/env bash
# The real program under GTK's high-contrast themes on a private X server,
# the theme chosen each way a user chooses one (GTK_THEME, GTK's settings
# file, the desktop's XSETTINGS): the main window takes the theme's colours
# for its background, text, greyed text and focus, at its designed size; with
# no such theme, the designed greys. docs/quarzel-high-contrast.png is the
# screenshot under HighContrast.
# Usage: high-contrast.sh <the built quarzel program>
# Screenshots go to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
source "$here/x-session.bash"
begin_session high-contrast

# The themes are GTK's own, inside its library.
gtk=$(ldd "$quarzel" | sed -n 's/.*libgtk-3\.so\.0 => \([^ ]*\).*/\1/p')
theme_css() { gresource extract "$gtk" "/org/gtk/libgtk/theme/$1" 2>/dev/null; }
for theme in HighContrast HighContrastInverse; do
  if ! theme_css "$theme/gtk.css" >/dev/null; then
    echo "high-contrast: skipped: GTK ($gtk) has no theme $theme" >&2
    exit 77
  fi
done
# A colour the theme defines (@define-color NAME #rrggbb), as #RRGGBB.
theme_colour() {
  local css imported
  css=$(theme_css "$1/gtk.css")
  imported=$(sed -n 's|^@import url("resource:///org/gtk/libgtk/theme/\(.*\)");|\1|p' <<<"$css")
  [[ -z $imported ]] || css=$(theme_css "$imported")
  sed -n "s/^@define-color $2 \(#[0-9a-fA-F]\{6\}\);/\1/p" <<<"$css" | tr a-f A-F
}

build_xprobe
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
watch_windows
mkdir -p "$artifacts" "$work/config" "$work/ini/gtk-3.0"
printf '[Settings]\ngtk-theme-name=HighContrastInverse\n' >"$work/ini/gtk-3.0/settings.ini"


# case | how the theme is chosen | whose colours the window takes
cases=(
  "GTK_THEME=HighContrast      | GTK_THEME=HighContrast           | HighContrast"
  "GTK_THEME=HighContrast:dark | GTK_THEME=HighContrast:dark      | HighContrast" # GTK has no dark one
  "GTK_THEME=HighContrastInverse | GTK_THEME=HighContrastInverse  | HighContrastInverse"
  "GTK's settings file         | XDG_CONFIG_HOME=$work/ini        | HighContrastInverse"
  "the desktop's setting       | desktop HighContrast             | HighContrast"
  "no high-contrast theme      | -                                | designed"
)
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }

for row in "${cases[@]}"; do
  IFS='|' read -r name how colours <<<"$row"
  name=$(trim "$name") how=$(trim "$how") colours=$(trim "$colours")
  if [[ $colours == designed ]]; then
    background='#C0C0C0' text='#000000' greyed='#808080'
  else
    background=$(theme_colour "$colours" theme_bg_color)
    text=$(theme_colour "$colours" theme_fg_color)
    greyed=$(theme_colour "$colours" insensitive_fg_color)
    [[ -n $background && -n $text && -n $greyed ]] || fail "$name: no colours read from $colours"
  fi
  settings=(XDG_CONFIG_HOME="$work/config")
  case $how in
    desktop*) start_desktop "Net/ThemeName \"${how#desktop }\"" ;;
    -) ;;
    *) settings+=("$how") ;;
  esac

  mark_events
  folder=$(mktemp -d "$work/run.XXXX")
  (cd "$folder" && exec env -u GTK_THEME "${settings[@]}" "$quarzel") >"$work/output" 2>&1 &
  program=$!
  pids+=("$program")
  within 120 has_mapped Quarzel || fail "$name: no main window: $(cat "$work/output")"
  main=$(last_map Quarzel)
  [[ $(field "$main" width)x$(field "$main" height) == 294x479 ]] ||
    fail "$name: the main window is not its designed 294 x 479: $main"
  window=$(window_of "$main")

  # The focused "Infofile" (248,0, 43 x 33) shows its focus in the text's
  # colour: a dotted line 4 pixels inside it (smoothed: its dots cover half
  # a pixel or so), once the window has the focus.
  xdotool windowfocus --sync "$window"
  shot=$artifacts/high-contrast-$(tr -cs "A-Za-z0-9\n" - <<<"$name").png
  painted() {
    [[ $(commonest_colour "$shot") == "$background" ]] &&
      (($(pixels_over "$shot" 252 3 35 3 "$text" "$background" 0.3) >= 8))
  }
  shoot "$window" "$shot" painted ||
    fail "$name: the window's background is $(commonest_colour "$shot"), not $background, or" \
      "its focus is not drawn in $text ($shot)"
  echo "$name: $shot"

  # "Vendor " (8,8) in the text's colour; the greyed "L3 Cache size"
  # (120,352) in the greyed text's, with nothing in the text's.
  drawn() { pixels_over "$shot" "$@" "$background" 0.85; }
  (($(drawn 8 8 44 14 "$text") >= 5)) || fail "$name: \"Vendor\" is not drawn in $text"
  (($(drawn 120 352 76 14 "$greyed") >= 5)) || fail "$name: \"L3 Cache size\" is not drawn in $greyed"
  (($(drawn 120 352 76 14 "$text") == 0)) ||
    fail "$name: \"L3 Cache size\" is not greyed: it has pixels of the text's $text"

  kill "$program"
  reap "$program"
  end_desktop
done
echo "high-contrast: all checks passed"
