#!/usr/bin/env bash
# What the Ansible local fact (docs/examples/quarzel.fact, quarzel-report
# --json --measure=cached) costs on this machine, in one run: once measuring
# (the kept measurement removed first, as after a boot), then with the
# measurement kept (warm), beside quarzel-report --json --measure=never (no
# measurement at all: the floor) and --measure=always (today's measuring
# run). The warm fact should be within a few milliseconds of never (the
# fact's shell is the difference). Each figure is the median of RUNS runs
# (the measuring ones: of 3), in ms.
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

# The median of a list of times.
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

forget() { rm -f "$cache"; }

# The measuring runs, three of each.
cold=() always=()
for ((i = 0; i < 3; i++)); do
  forget
  cold+=("$(time_ms "$fact")")
  always+=("$(time_ms "$report" --json --measure=always)")
done
"$fact" >/dev/null # kept now, whatever ran before
# The quick ones taken in turn, so that a change in the machine's load
# meets them all alike.
warm=() cached=() never=()
for ((i = 0; i < runs; i++)); do
  warm+=("$(time_ms "$fact")")
  cached+=("$(time_ms "$report" --json --measure=cached)")
  never+=("$(time_ms "$report" --json --measure=never)")
done
cold=$(median "${cold[@]}") always=$(median "${always[@]}")
warm=$(median "${warm[@]}") cached=$(median "${cached[@]}") never=$(median "${never[@]}")
source=$("$fact" | python3 -c 'import json, sys; print(json.load(sys.stdin)["clock"]["source"])')

echo "fact: on $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) logical processors"
printf 'fact: %-46s %8s ms\n' \
  "the fact, measuring (nothing kept)" "$cold" \
  "quarzel-report --json --measure=always" "$always" \
  "the fact, warm (clock: $source)" "$warm" \
  "quarzel-report --json --measure=cached, warm" "$cached" \
  "quarzel-report --json --measure=never" "$never"
awk -v warm="$warm" -v cached="$cached" -v never="$never" -v cold="$cold" 'BEGIN {
  printf "fact: warm fact - never: %.1f ms; warm cached - never: %.1f ms; measuring / warm fact: %.0f times\n",
    warm - never, cached - never, cold / warm }'
