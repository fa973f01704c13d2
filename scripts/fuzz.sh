#!/usr/bin/env bash
# Builds the harnesses of the clang preset (clang's libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer, the build whose unit tests
# CI runs with the same sanitizers) and runs them side by side, each for
# SECONDS of a processor core (default 60):
#   recording  the recording loader on arbitrary bytes
#   startup    the whole start-up on arbitrary processors
#   command_line  quarzel-report's command line on arbitrary arguments
#   profile    the decoders of today's processors on arbitrary machines
# The corpora grow in build/clang/corpus/<harness>, seeded from the recorded
# processors in tests/fixtures/cpuid (profile: tests/fixtures/cpuid-modern); a
# finding is written to build/clang/findings/ and ends the script with status 1.
# Full logs are in build/clang/<harness>.log.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
shift || true
harnesses=("$@")
((${#harnesses[@]})) || harnesses=(recording startup command_line profile)
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2; }

scripts/setup.sh
cmake --preset clang
cmake --build --preset clang --target fuzz_recording fuzz_startup fuzz_command_line fuzz_profile \
  fuzz_startup_seeds fuzz_profile_seeds

build=build/clang
fixtures=(tests/fixtures/cpuid/*.txt)
mkdir -p "$build/corpus/recording" "$build/corpus/startup" "$build/corpus/command_line" \
  "$build/corpus/profile" "$build/findings"
cp "${fixtures[@]}" "$build/corpus/recording/"
"$build/fuzz/fuzz_startup_seeds" "${fixtures[@]}" "$build/corpus/startup"
"$build/fuzz/fuzz_profile_seeds" tests/fixtures/cpuid-modern/*.txt "$build/corpus/profile"

# The harnesses run side by side, as many at a time as there are cores, and
# each for as long as it takes to get SECONDS of a core: on 2 cores the three
# run at once for 1.5 x SECONDS.
cores=$(nproc)
wall=$seconds
((${#harnesses[@]} <= cores)) || wall=$(((seconds * ${#harnesses[@]} + cores - 1) / cores))
for harness in "${harnesses[@]}"; do
  [[ -x $build/fuzz/fuzz_$harness ]] || { echo "fuzz: no harness '$harness'" >&2; exit 2; }
done
echo "fuzz: ${harnesses[*]} side by side for $wall s"
declare -A runs=()
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
for harness in "${harnesses[@]}"; do
  dictionary=()
  [[ -f fuzz/$harness.dict ]] && dictionary=(-dict="fuzz/$harness.dict")
  # -timeout: an input that runs 30 s is a hang (a normal one takes milliseconds).
  "$build/fuzz/fuzz_$harness" -max_total_time="$wall" -timeout=30 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$harness-" "${dictionary[@]}" \
    "$build/corpus/$harness" >"$build/$harness.log" 2>&1 &
  runs[$harness]=$!
done

failed=0
for harness in "${harnesses[@]}"; do
  log=$build/$harness.log
  if wait "${runs[$harness]}"; then
    # The last status line (coverage, corpus, executions per second) and the totals.
    echo "fuzz: $harness"
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
  else
    echo "fuzz: $harness found a fault; the end of its log:" >&2
    tail -n 60 "$log" >&2
    failed=1
  fi
done
exit "$failed"
