#!/usr/bin/env bash
# benchmarks/clock-error.sh [RUNS] [BUILD]: the clock the program measures
# (MeasureClockSpeed over 3 s, as "Exact" does) against the kernel's own
# calibration of the time-stamp counter, RUNS times (10) in each of four
# settings: the machine idle and kept at load 8 by stress-ng, each with
# real-time scheduling (as root, CAP_SYS_NICE or RLIMIT_RTPRIO grant it) and
# with the nice value of -20 the program used before. Prints every run's
# error, the steal time a virtual machine's host took meanwhile, and how many
# runs were within 0.05 %.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-10}
bench=${2:-build/ci}/benchmarks/bench_clock_speed
[[ -x $bench ]] || { echo "clock-error: no $bench; build the ci preset" >&2; exit 2; }

# The kernel's calibration: the refined one when it made one, else the
# one detected at boot, else what /proc/cpuinfo shows.
kernel=$(dmesg 2>/dev/null | sed -n 's/.*tsc: Refined TSC clocksource calibration: \([0-9.]*\) MHz.*/\1/p' | tail -1)
source="tsc: Refined TSC clocksource calibration"
if [[ -z $kernel ]]; then
  kernel=$(dmesg 2>/dev/null | sed -n 's/.*tsc: Detected \([0-9.]*\) MHz processor.*/\1/p' | tail -1)
  source="tsc: Detected ... MHz processor"
fi
if [[ -z $kernel ]]; then
  kernel=$(sed -n 's/^cpu MHz[[:space:]]*: \([0-9.]*\)$/\1/p' /proc/cpuinfo | head -1)
  source="/proc/cpuinfo's cpu MHz"
fi
[[ -n $kernel ]] || { echo "clock-error: the kernel gives no clock here" >&2; exit 2; }
echo "kernel: $kernel MHz ($source); $runs runs of 3 s each setting"

# The steal column of /proc/stat, in milliseconds: time the host took from
# this machine's processors.
tick=$((1000 / $(getconf CLK_TCK)))
steal() { awk -v tick="$tick" '/^cpu / { print $9 * tick }' /proc/stat; }

stress=""
trap '[[ -z $stress ]] || kill "$stress" 2>/dev/null || true' EXIT
for load in idle 8; do
  if [[ $load == 8 ]]; then
    stress-ng --cpu 8 --timeout 0 --quiet &
    stress=$!
  fi
  for scheduling in real-time nice; do
    flag=""
    [[ $scheduling == nice ]] && flag=--nice
    within=0
    errors=()
    for ((run = 1; run <= runs; ++run)); do
      before=$(steal)
      mhz=$("$bench" --mhz $flag)
      stolen=$(($(steal) - before))
      error=$(awk -v m="$mhz" -v k="$kernel" 'BEGIN { printf "%+.3f", (m - k) / k * 100 }')
      awk -v e="$error" 'BEGIN { exit !(e <= 0.05 && e >= -0.05) }' && within=$((within + 1))
      errors+=("$error% (steal $stolen ms)")
    done
    printf 'load %-4s %-9s within 0.05 %%: %2d of %d; errors: %s\n' "$load" "$scheduling" \
      "$within" "$runs" "$(IFS=,; echo "${errors[*]}" | sed 's/,/, /g')"
  done
  if [[ -n $stress ]]; then
    kill "$stress"
    wait "$stress" 2>/dev/null || true
    stress=""
  fi
done
