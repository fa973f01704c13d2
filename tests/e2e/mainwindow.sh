#!/usr/bin/env bash
# The filled main window of the real program on a private X server: "Infofile"
# writes a report that agrees with what the window shows and with this
# machine's processor, "Update" keeps the program answering, "Exit" ends it.
# Usage: mainwindow.sh <the built quarzel program>
# Screenshots go to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
source "$here/x-session.bash"
begin_session mainwindow

build_xprobe
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
watch_windows

folder=$(mktemp -d "$work/run.XXXX")
launch "$folder" "$work/output"
within 120 has_mapped Quarzel || fail "no main window"
main_id=$(window_of "$(first_map Quarzel)")

# Where the client area is; the controls sit at their designed places in it.
client_origin "$main_id"

mkdir -p "$artifacts"
within 10 painted "$main_id" || fail "the main window was not painted"
shot=$artifacts/mainwindow-main.png
import -window root "$work/screen.png"
convert "$work/screen.png" -crop 294x479+"$left"+"$top" +repage "$shot"
echo "screenshot: $shot"

# --- "Infofile" (248,0).
click 248 0
report=$folder/info.txt
within 10 test -s "$report" || fail "no info.txt after Infofile: $(cat "$work/output")"
cp "$report" "$artifacts/mainwindow-info.txt"

# 27 lines, each ended by CR LF, no other line breaks.
[[ $(tr -cd '\n' <"$report" | wc -c) == 27 && $(tr -cd '\r' <"$report" | wc -c) == 27 ]] ||
  fail "the report is not 27 CR LF lines: $(od -c "$report" | tail -n 3)"
mapfile -t lines < <(sed 's/\r$//' "$report")
[[ ${lines[0]} == "Quarzel build55" && ${lines[1]} == "--------------------" &&
  ${lines[23]} == "Extra Info:" ]] || fail "fixed lines wrong: ${lines[*]:0:2} / ${lines[23]}"
value() { # the value after label $2 on line $1
  local line=${lines[$1 - 1]}
  [[ $line == "$2"* ]] || fail "line $1 does not begin with '$2': $line"
  printf '%s' "${line#"$2"}"
}

# --- Against the host.
cpuinfo() { sed -n "s/^$1[[:space:]]*: //p" /proc/cpuinfo | head -n1; }
[[ $(value 3 "Vendor: ") == "$(cpuinfo vendor_id)" ]] ||
  fail "vendor line disagrees with /proc/cpuinfo: ${lines[2]} / $(cpuinfo vendor_id)"
flags=" $(cpuinfo flags) "
yes_no() { [[ $flags == *" $1 "* ]] && echo Yes || echo No; }
features=(11 "AMD3dnow: " 3dnow 12 "AMD3dnowExtended:" 3dnowext 13 "MMX: " mmx
  14 "MMXextended: " mmxext 15 "SSE:" sse 16 "SSE2: " sse2 17 "Serial nr: " pn)
for ((i = 0; i < ${#features[@]}; i += 3)); do
  [[ $(value "${features[i]}" "${features[i + 1]}") == $(yes_no "${features[i + 2]}") ]] ||
    fail "line ${features[i]} disagrees with the host's ${features[i + 2]} flag: ${lines[features[i] - 1]}"
done
# The base family and model fields, and the whole signature, from the kernel's combined ones.
family=$(cpuinfo "cpu family")
model=$(cpuinfo model)
stepping=$(cpuinfo stepping)
base_family=$((family < 15 ? family : 15))
[[ $(value 6 "Family: ") == "$base_family" && $(value 7 "Model: ") == "$((model & 15))" ]] ||
  fail "family or model line disagrees with /proc/cpuinfo ($family, $model): ${lines[5]} ${lines[6]}"
extended_family=$((family < 15 ? 0 : family - 15))
extended_model=$((family == 6 || family >= 15 ? model >> 4 : 0))
signature=$((extended_family << 20 | extended_model << 16 | base_family << 8 | (model & 15) << 4 | stepping))
[[ $(value 25 "Cpu signature") == "$signature" ]] || fail "signature line: ${lines[24]}, want $signature"
# The distribution's short name (or its identifier) with its version, and the
# kernel's version numbers without the builder's suffix: what fits the OS panel.
. /etc/os-release
build=$(uname -r | grep -o '^[0-9]\+\(\.[0-9]\+\)*')
os=$(value 27 "Windows version: ")
[[ $os == "${NAME:-} ${VERSION_ID:-} Build $build" || $os == "${ID:-} ${VERSION_ID:-} Build $build" ||
  $os == "${NAME:-} Build $build" ]] ||
  fail "version line disagrees with os-release and the kernel: ${lines[26]}"
speed=$(value 10 "Processor speed: ")
if [[ -n $speed ]]; then
  [[ $speed =~ ^\ *[0-9]+[.,][0-9]+\ Mhz$ ]] || fail "speed line: ${lines[9]}"
  kernel_mhz=$(cpuinfo "cpu MHz")
  awk -v a="${speed//,/.}" -v b="$kernel_mhz" 'BEGIN { exit !(b == "" || (a > b * 0.8 && a < b * 1.2)) }' ||
    fail "measured $speed, the kernel says $kernel_mhz MHz"
fi

# --- Against the window: text where the report has a value, none where it has
# none, and a "No" drawn greyed (except SSE2).
# Pixels of the region (x, y, width, height) darker than $5 percent.
dark() {
  convert "$work/screen.png" -crop "$3x$4+$((left + $1))+$((top + $2))" +repage \
    -colorspace Gray -threshold "$5%" -negate -format '%[fx:round(mean*w*h)]' info:
}
shown() { (($(dark "$@" 60) > 3)); }
black() { (($(dark "$@" 31) > 3)); }
check_shown() { # line, label, x, y, width, height
  local text
  text=$(value "$1" "$2")
  if [[ -n ${text// /} ]]; then
    shown "${@:3}" || fail "line $1 has '$text', but the window shows nothing there"
  else
    shown "${@:3}" && fail "line $1 is empty, but the window shows text there"
  fi
  return 0
}
check_shown 4 "Processor: " 66 42 157 21
check_shown 10 "Processor speed: " 66 138 157 21
check_shown 18 "L1 code cache size : " 202 208 70 13
check_shown 21 "L2 cache size   : " 202 280 70 13
check_shown 23 "L2 cache speed : " 211 328 68 13
check_shown 26 "Processor serial nr.:" 72 448 200 13
# The OS panel (48,424; 233 x 17) shows its text whole: none of it at the
# panel's inner edges, where a cut text would reach.
shown 52 426 225 13 || fail "the OS panel shows nothing of '$os'"
black 50 426 2 13 && fail "the OS panel's text reaches its left edge: '$os'"
black 279 426 2 13 && fail "the OS panel's text reaches its right edge: '$os'"
rows=(11 "AMD3dnow: " 8 12 "AMD3dnowExtended:" 32 15 "SSE:" 56 16 "SSE2: " 80 13 "MMX: " 104
  14 "MMXextended: " 128 17 "Serial nr: " 152)
for ((i = 0; i < ${#rows[@]}; i += 3)); do
  answer=$(value "${rows[i]}" "${rows[i + 1]}")
  y=$((200 + rows[i + 2]))
  shown 72 "$y" 36 13 || fail "nothing shown for line ${rows[i]} ($answer)"
  if [[ $answer == Yes || ${rows[i + 1]} == "SSE2: " ]]; then
    black 72 "$y" 36 13 || fail "line ${rows[i]} reads $answer, but the window shows it greyed"
  else
    black 72 "$y" 36 13 && fail "line ${rows[i]} reads No, but the window does not grey it"
  fi
done

# --- "Update" (248,40) twice, then a second report: the same bytes.
cp "$report" "$work/first.txt"
click 248 40
xdotool click 1 # the pointer is already there: a move would wait in vain
rm "$report"
click 248 0
within 10 test -s "$report" || fail "no info.txt after the second Infofile"
cmp -s "$report" "$work/first.txt" || fail "the second report differs: $(diff "$work/first.txt" "$report")"
[[ $(ls -A "$folder") == info.txt ]] || fail "the run left other files: $(ls -A "$folder")"

# --- "Exit" (248,80).
click 248 80
within 15 has_ended "$program" || fail "quarzel is still running after Exit"
reap "$program"
((status == 0)) || fail "Exit ended quarzel with code $status"

echo "mainwindow: all checks passed"
