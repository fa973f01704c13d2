#!/usr/bin/env bash
# What the Ansible local fact (docs/examples/quarzel.fact, quarzel-report
# --json --measure=cached) costs on this machine, in one run: once measuring
# (the kept measurement removed first, as after a boot), then with the
# measurement kept (warm), beside quarzel-report --json --measure=never (no
# measurement at all: the floor) and --measure=always (today's measuring
# run). The warm fact should be within a few milliseconds of never. Each
# figure is the median of RUNS runs (the measuring ones: of 3), in ms.
# The kept measurement is the user's own: root's in /run/quarzel, which this
# removes once at the start, as a reboot would.
# Usage: fact.sh [quarzel-report] [runs]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
report=$(realpath "${1:-$repo/build/ci/quarzel-report}")
runs=${2:-21}
[[ -x $report ]] || { echo "fact: no program at $report" >&2; exit 1; }
[[ $(basename "$report") == quarzel-report ]] || { echo "fact: $report is not quarzel-report" >&2; exit 1; }
fact=$repo/docs/examples/quarzel.fact
# The fact runs quarzel-report by its name, as from /usr/bin.
export PATH=$(dirname "$report"):$PATH

if ((EUID == 0)); then
  cache=/run/quarzel/clock
elif [[ -n ${XDG_RUNTIME_DIR:-} ]]; then
  cache=$XDG_RUNTIME_DIR/quarzel/clock
else
  echo "fact: no XDG_RUNTIME_DIR: nothing would be kept" >&2
  exit 1
fi

# Milliseconds (to a tenth) of one run of the command, its output thrown away.
time_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(((end - start) / 100000))" | sed 's/.$/.&/'
}

# The median of RUNS runs of the command, after `prepare` before each.
median_ms() {
  local count=$1 prepare=$2
  shift 2
  local times=()
  for ((i = 0; i < count; i++)); do
    $prepare
    times+=("$(time_ms "$@")")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((count + 1) / 2))p"
}

nothing() { :; }
forget() { rm -f "$cache"; }

cold=$(median_ms 3 forget "$fact")
always=$(median_ms 3 nothing "$report" --json --measure=always)
"$fact" >/dev/null # kept now, whatever ran before
warm=$(median_ms "$runs" nothing "$fact")
never=$(median_ms "$runs" nothing "$report" --json --measure=never)
source=$("$fact" | python3 -c 'import json, sys; print(json.load(sys.stdin)["clock"]["source"])')

echo "fact: on $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) logical processors"
printf 'fact: %-46s %8s ms\n' \
  "the fact, measuring (nothing kept)" "$cold" \
  "quarzel-report --json --measure=always" "$always" \
  "the fact, warm (clock: $source)" "$warm" \
  "quarzel-report --json --measure=never" "$never"
awk -v warm="$warm" -v never="$never" -v cold="$cold" 'BEGIN {
  printf "fact: warm - never: %.1f ms; measuring / warm: %.0f times\n", warm - never, cold / warm }'
