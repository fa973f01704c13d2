#!/usr/bin/env bash
# How long the real program takes to start on this machine, on a private X
# server: from its start to the splash window being mapped, to the main window
# being mapped, the busy waits it is required to make (one second of clock
# measurement in the processor component, three seconds of GetExactCpuSpeed,
# and 3.5 s or 5.5 s more for the processors whose rules measure again), and
# what is left: the program's own start-up cost.
# Usage: startup.sh [quarzel program] [runs]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
quarzel=$(realpath "${1:-$repo/build/default/quarzel}")
runs=${2:-3}
[[ -x $quarzel ]] || { echo "startup: no program at $quarzel" >&2; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "startup: $*" >&2
  exit 1
}

within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.01
  done
}

${CC:-cc} -O1 -o "$work/xprobe" "$repo/tests/e2e/xprobe.c" -lX11 || fail "cannot build the X probe"

for ((number = 350; number < 550; number++)); do
  [[ ! -e /tmp/.X$number-lock && ! -e /tmp/.X11-unix/X$number ]] || continue
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  if within 20 bash -c "kill -0 $xvfb 2>/dev/null && test -e /tmp/.X11-unix/X$number"; then
    pids+=("$xvfb")
    break
  fi
  kill "$xvfb" 2>/dev/null || true
done
((number < 550)) || fail "no free display for Xvfb"
export DISPLAY=:$number

# Every window event with the moment it arrived, in microseconds.
"$work/xprobe" watch | while IFS= read -r line; do
  echo "${EPOCHREALTIME/./} $line"
done >"$work/events" &
pids+=($!)
within 10 grep -q ' ready$' "$work/events" || fail "the X probe did not start"

# Milliseconds from $1 to the first event after line $2 that matches $3.
after() {
  local at
  at=$(tail -n +$(($2 + 1)) "$work/events" | grep -m1 -- "$3" | cut -d' ' -f1)
  [[ -n $at ]] || return 1
  echo $(((at - $1) / 1000))
}

# Whether an event after line $1 matches $2.
seen_since() { tail -n +$(($1 + 1)) "$work/events" | grep -q -- "$2"; }

# The waits the program must make on this processor, in ms, from its report.
required_waits() {
  local report=$1 vendor family model codename waits=3000
  vendor=$(sed -n 's/^Vendor: \(.*\)\r$/\1/p' "$report")
  family=$(sed -n 's/^Family: \(.*\)\r$/\1/p' "$report")
  model=$(sed -n 's/^Model: \(.*\)\r$/\1/p' "$report")
  codename=$(sed -n 's/^Codename: \(.*\)\r$/\1/p' "$report")
  grep -qw tsc /proc/cpuinfo && waits=$((waits + 1000))
  if [[ $vendor == GenuineIntel && $family == 6 && $model =~ ^[3567]$ ]]; then
    waits=$((waits + 3500))
  fi
  [[ $codename == Pluto ]] && waits=$((waits + 5500))
  echo "$waits"
}

printf '%-5s %12s %12s %12s %12s\n' run "splash (ms)" "main (ms)" "waits (ms)" "own (ms)"
own_costs=()
for ((run = 1; run <= runs; run++)); do
  folder=$(mktemp -d "$work/run.XXXX")
  since=$(wc -l <"$work/events")
  start=${EPOCHREALTIME/./}
  (cd "$folder" && exec "$quarzel") >"$folder.output" 2>&1 &
  program=$!
  pids+=("$program")
  within 60 seen_since "$since" 'map .* title="Quarzel"' ||
    fail "no main window: $(cat "$folder.output")"
  splash=$(after "$start" "$since" 'map .* title="Wait calculating cpu speed"') || fail "no splash window"
  main=$(after "$start" "$since" 'map .* title="Quarzel"')
  main_id=$(tail -n +$((since + 1)) "$work/events" | grep -m1 'map .* title="Quarzel"' | awk '{print $3}')

  # The report says which rules apply; then "Exit".
  left=$(xwininfo -id "$main_id" | sed -n 's/.*Absolute upper-left X: *//p')
  top=$(xwininfo -id "$main_id" | sed -n 's/.*Absolute upper-left Y: *//p')
  xdotool mousemove --sync $((left + 248 + 21)) $((top + 16)) click 1
  within 10 test -s "$folder/info.txt" || fail "no report"
  sleep 0.1
  waits=$(required_waits "$folder/info.txt")
  xdotool mousemove --sync $((left + 248 + 21)) $((top + 80 + 16)) click 1
  within 15 bash -c "! kill -0 $program 2>/dev/null" || fail "quarzel did not end on Exit"
  wait "$program" || true

  own=$((main - waits))
  own_costs+=("$own")
  printf '%-5s %12s %12s %12s %12s\n' "$run" "$splash" "$main" "$waits" "$own"
done
median=$(printf '%s\n' "${own_costs[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
echo "program's own start-up cost, median of $runs: $median ms (target: under 100 ms)"
