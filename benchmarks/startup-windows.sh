#!/usr/bin/env bash
# How long the Windows programs take to start under Wine on this machine, on
# a private X server, as benchmarks/startup.sh measures the Linux program:
# for quarzel.exe the time from its start to the splash window and to the
# main window being shown, the busy waits it is required to make (read from
# its report, as startup.sh reads them), and what is left, the program's own
# cost; for quarzel-report.exe, which makes the same start-up without a
# window, its whole run and its own cost; and for bare-window.exe (built here
# from bare-window.cpp), a window with one label and nothing else, the time
# to its window: the floor of what showing any window costs under Wine; and
# the same bare window after a splash and the same busy waits as quarzel.exe
# makes, with as many labels as quarzel.exe's main window has controls,
# which shows what Wine alone adds to that sequence of calls.
# Each in three settings: Wine drawing the windows as X windows handed to a
# window manager ("X windows": none runs here, so Wine waits up to 2 s for
# one whenever a window it showed goes away), as X windows it manages itself
# ("X unmanaged", Wine's X11 Driver setting Managed=N: what Wine does where
# no window manager runs), and in a Wine desktop; each under a Wine server
# already running; the median of RUNS runs each. "late" is how long after
# the required waits end the main window appears (main - window - waits).
#
# Usage: startup-windows.sh [RUNS] [BUILD...]
#   RUNS   runs of each program in each setting (default 5)
#   BUILD  build folders holding quarzel.exe, quarzel-report.exe and
#          tests/probe.exe (default: build/windows, and build/windows-i686
#          where its programs are built and scripts/setup-wine32.sh set up
#          32-bit Wine)
# The Wine prefixes are made once in each build folder and kept.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
shift || true
builds=("$@")
if ((${#builds[@]} == 0)); then
  builds=("$repo/build/windows")
  if [[ -f $repo/build/windows-i686/quarzel.exe && -f $repo/build/wine32/ready ]]; then
    builds+=("$repo/build/windows-i686")
  fi
fi
source "$repo/tests/e2e/x-session.bash"
begin_session startup-windows
poll_every=0.01
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

start_xvfb || fail "Xvfb did not start"
splash="Wait calculating cpu speed"

# The programs of one build, found or made; sets $bits, $wine and the paths.
use_build() {
  local build=$1
  quarzel=$(realpath "$build/quarzel.exe") report=$(realpath "$build/quarzel-report.exe")
  probe=$(realpath "$build/tests/probe.exe")
  for program in "$quarzel" "$report" "$probe"; do
    [[ -f $program ]] || fail "no $program: build the preset first"
  done
  if file -b "$quarzel" | grep -q '^PE32+'; then
    bits=64 wine=/usr/lib/wine/wine64 compiler=x86_64-w64-mingw32-g++
  else
    bits=32 wine=/usr/lib/wine/wine compiler=i686-w64-mingw32-g++
  fi
  bare=$work/bare-window-$bits.exe
  [[ -f $bare ]] || "$compiler" -std=c++20 -O2 -static -mwindows -o "$bare" \
    "$repo/benchmarks/bare-window.cpp" || fail "cannot build the bare window program"
}

# A prefix of the build's own for one setting ("X windows" or "Wine
# desktop"), with Wine's own fonts as the tests' prefixes have them, and its
# Wine server running with the probe watching the windows.
use_prefix() {
  local setting=$1 font
  export WINEPREFIX=$(dirname "$quarzel")/wineprefix-bench
  [[ $setting == "X unmanaged" ]] && WINEPREFIX+=-unmanaged
  [[ $setting == "Wine desktop" ]] && WINEPREFIX+=-desktop
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    DISPLAY= "$wine" wineboot --init >/dev/null 2>&1
    if [[ $setting == "X unmanaged" ]]; then
      "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    if [[ $setting == "Wine desktop" ]]; then
      "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
        >/dev/null 2>&1
    fi
    /usr/lib/wine/wineserver -w
  fi
  for font in /usr/share/wine/fonts/*; do
    ln -sfn "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  # The log exists before the watcher starts: the runs read it at once.
  : >"$work/events"
  "$wine" "$probe" watch 2>/dev/null > >(while IFS= read -r line; do
    echo "${EPOCHREALTIME/./} $line"
  done >>"$work/events") &
  watcher=$!
  pids+=("$watcher")
  # Once untimed, so that Wine is up and its files are cached.
  run_bare
}

end_prefix() {
  kill "$watcher" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
}

# Milliseconds from $1 to the first window titled $2 shown since line $since.
shown_after() {
  local at
  at=$(events_since | sed -n "s/^\([0-9]*\) [0-9]* shown $2\$/\1/p" | head -n 1)
  [[ -n $at ]] || return 1
  echo $(((at - $1) / 1000))
}
has_shown() { shown_after 0 "$1" >/dev/null; }

# The waits the program must make on this processor, in ms, from its report.
required_waits() {
  local report vendor family model codename waits=3000
  report=$(tr -d '\r' <"$1")
  vendor=$(sed -n 's/^Vendor: //p' <<<"$report")
  family=$(sed -n 's/^Family: //p' <<<"$report")
  model=$(sed -n 's/^Model: //p' <<<"$report")
  codename=$(sed -n 's/^Codename: //p' <<<"$report")
  grep -qw tsc /proc/cpuinfo && waits=$((waits + 1000))
  if [[ $vendor == GenuineIntel && $family == 6 && $model =~ ^[3567]$ ]]; then
    waits=$((waits + 3500))
  fi
  [[ $codename == Pluto ]] && waits=$((waits + 5500))
  echo "$waits"
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# One run of quarzel.exe: appends to splashes, mains, waits and owns. The
# report comes from "Infofile"; then "Exit".
run_quarzel() {
  local folder start main wait
  folder=$(mktemp -d "$work/run.XXXX")
  mark_events
  start=${EPOCHREALTIME/./}
  (cd "$folder" && exec "$wine" "$quarzel") >/dev/null 2>&1 &
  program=$!
  pids+=("$program")
  within 120 has_shown Quarzel || fail "no main window of $quarzel"
  splashes+=("$(shown_after "$start" "$splash")") || fail "no splash window"
  main=$(shown_after "$start" Quarzel)
  controls=$("$wine" "$probe" window Quarzel 2>/dev/null | grep -c '^control') ||
    fail "cannot see the controls of $quarzel's main window"
  "$wine" "$probe" press Quarzel Infofile >/dev/null 2>&1 || fail "cannot press Infofile"
  within 10 test -s "$folder/info.txt" || fail "no report from $quarzel"
  sleep 0.1
  wait=$(required_waits "$folder/info.txt")
  "$wine" "$probe" press Quarzel Exit >/dev/null 2>&1 || fail "cannot press Exit"
  within 15 has_ended "$program" || fail "quarzel.exe did not end on Exit"
  wait "$program" || true
  mains+=("$main") waits+=("$wait") owns+=("$((main - wait))")
  lates+=("$((main - ${splashes[-1]} - wait))")
}

# One run of quarzel-report.exe: its whole run, to its end.
run_report() {
  local start whole wait
  start=${EPOCHREALTIME/./}
  "$wine" "$report" >"$work/report.txt" 2>/dev/null || fail "$report failed"
  whole=$(((${EPOCHREALTIME/./} - start) / 1000))
  wait=$(required_waits "$work/report.txt")
  mains+=("$whole") waits+=("$wait") owns+=("$((whole - wait))")
}

# One run of the bare window: the time to its window, then closed.
run_bare() {
  local start
  mark_events
  start=${EPOCHREALTIME/./}
  "$wine" "$bare" >/dev/null 2>&1 &
  program=$!
  pids+=("$program")
  within 60 has_shown Bare || fail "no bare window"
  splashes+=("$(shown_after "$start" Bare)")
  "$wine" "$probe" close Bare >/dev/null 2>&1 || true
  within 15 has_ended "$program" || fail "the bare window program did not end"
  wait "$program" || true
}

# One run of the bare window making quarzel.exe's start-up calls: a splash
# on top, $1 ms of busy waiting, the splash destroyed, the window shown with
# $2 labels.
run_bare_splash() {
  local start main
  mark_events
  start=${EPOCHREALTIME/./}
  "$wine" "$bare" splash "$1" "$2" >/dev/null 2>&1 &
  program=$!
  pids+=("$program")
  within 60 has_shown Bare || fail "no bare window after its splash"
  splashes+=("$(shown_after "$start" "Bare splash")") || fail "no bare splash"
  main=$(shown_after "$start" Bare)
  "$wine" "$probe" close Bare >/dev/null 2>&1 || true
  within 15 has_ended "$program" || fail "the bare window program did not end"
  wait "$program" || true
  mains+=("$main") waits+=("$1") owns+=("$((main - $1))")
  lates+=("$((main - ${splashes[-1]} - $1))")
}

row() {
  local name=$1
  printf '%-23s %-16s %10s %10s %10s %10s %10s\n' "$name" "$setting $bits" \
    "${splashes[*]:+$(median "${splashes[@]}")}" "${mains[*]:+$(median "${mains[@]}")}" \
    "${waits[*]:+$(median "${waits[@]}")}" "${owns[*]:+$(median "${owns[@]}")}" \
    "${lates[*]:+$(median "${lates[@]}")}"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs runs, in ms"
printf '%-23s %-16s %10s %10s %10s %10s %10s\n' program "Wine, bits" window main waits own late
for build in "${builds[@]}"; do
  use_build "$build"
  for setting in "X windows" "X unmanaged" "Wine desktop"; do
    use_prefix "$setting"
    splashes=() mains=() waits=() owns=() lates=()
    for ((run = 1; run <= runs; run++)); do run_bare; done
    row bare-window.exe
    splashes=() mains=() waits=() owns=() lates=()
    for ((run = 1; run <= runs; run++)); do run_quarzel; done
    row quarzel.exe
    required=$(median "${waits[@]}")
    splashes=() mains=() waits=() owns=() lates=()
    for ((run = 1; run <= runs; run++)); do run_bare_splash "$required" "$controls"; done
    row "bare-window.exe splash"
    splashes=() mains=() waits=() owns=() lates=()
    for ((run = 1; run <= runs; run++)); do run_report; done
    row quarzel-report.exe
    end_prefix
  done
done
