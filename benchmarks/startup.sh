#!/usr/bin/env bash
# How long the real program takes to start on this machine, on a private X
# server: from its start to the splash window being mapped, to the main window
# being mapped, the busy waits it is required to make (one second of clock
# measurement in the processor component, three seconds of GetExactCpuSpeed,
# and 3.5 s or 5.5 s more for the processors whose rules measure again), and
# what is left: the program's own start-up cost. Beside it, in the same run,
# the floor: a bare GTK 3 window with as many labels (bare-gtk-window.cpp,
# built here), from its start to its window being mapped; and the peak
# resident memory of each with its window shown.
# Usage: startup.sh [quarzel program] [runs]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
quarzel=$(realpath "${1:-$repo/build/default/quarzel}")
runs=${2:-3}
[[ -x $quarzel ]] || { echo "startup: no program at $quarzel" >&2; exit 1; }
source "$repo/tests/e2e/x-session.bash"
begin_session startup
poll_every=0.01

build_xprobe
${CXX:-c++} -O2 -o "$work/bare-gtk-window" "$repo/benchmarks/bare-gtk-window.cpp" \
  $(pkg-config --cflags --libs gtk+-3.0) || fail "cannot build the bare GTK window"
start_xvfb || fail "Xvfb did not start"
watch_windows stamped

# Peak resident memory of process $1 so far, in MB.
peak_mb() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# Waits for the first map of a window titled $1 since line $since, for at
# most $2 seconds. It blocks on the log instead of polling it: a poll every
# few milliseconds takes processor time from the program measured, and the
# program's busy waits leave it one processor fewer than the bare window has.
await_map() {
  grep -qE -m1 "$(map_pattern "$1")" < <(timeout "$2" tail -n +$((since + 1)) -f "$work/events")
}

# Milliseconds from $1 to the first window titled $2 mapped since line $since.
after() {
  local at
  at=$(first_map "$2" | cut -d' ' -f1)
  [[ -n $at ]] || return 1
  echo $(((at - $1) / 1000))
}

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

# The floor: the bare window, mapped, then closed.
floors=()
bare_peaks=()
for ((run = 1; run <= runs; run++)); do
  mark_events
  start=${EPOCHREALTIME/./}
  "$work/bare-gtk-window" >/dev/null 2>&1 &
  program=$!
  pids+=("$program")
  await_map Bare 60 || fail "no bare window"
  floors+=("$(after "$start" Bare)")
  sleep 0.2 # its first paint
  bare_peaks+=("$(peak_mb "$program")")
  "$work/xprobe" close "$(window_of "$(first_map Bare)")"
  within 15 has_ended "$program" || fail "the bare window did not end"
  wait "$program" || true
done

printf '%-5s %12s %12s %12s %12s %12s\n' run "splash (ms)" "main (ms)" "waits (ms)" "own (ms)" \
  "peak (MB)"
own_costs=()
peaks=()
for ((run = 1; run <= runs; run++)); do
  folder=$(mktemp -d "$work/run.XXXX")
  mark_events
  start=${EPOCHREALTIME/./}
  launch "$folder" "$folder.output"
  await_map Quarzel 60 || fail "no main window: $(cat "$folder.output")"
  splash=$(after "$start" "Wait calculating cpu speed") || fail "no splash window"
  main=$(after "$start" Quarzel)
  main_id=$(window_of "$(first_map Quarzel)")

  # The report says which rules apply; then "Exit".
  client_origin "$main_id"
  click 248 0
  within 10 test -s "$folder/info.txt" || fail "no report"
  sleep 0.1
  peak=$(peak_mb "$program")
  peaks+=("$peak")
  waits=$(required_waits "$folder/info.txt")
  click 248 80
  within 15 has_ended "$program" || fail "quarzel did not end on Exit"
  wait "$program" || true

  own=$((main - waits))
  own_costs+=("$own")
  printf '%-5s %12s %12s %12s %12s %12s\n' "$run" "$splash" "$main" "$waits" "$own" "$peak"
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
own=$(median "${own_costs[@]}")
floor=$(median "${floors[@]}")
echo "bare GTK window, exec to mapped, median of $runs: $floor ms; peak resident $(median "${bare_peaks[@]}") MB"
echo "program's own start-up cost, median of $runs: $own ms; beyond the floor: $((own - floor)) ms (target: under 30 ms)"
echo "program's peak resident memory, median of $runs: $(median "${peaks[@]}") MB"
