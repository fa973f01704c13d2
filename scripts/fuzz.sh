#!/usr/bin/env bash
# Builds the harnesses of the clang preset (clang's libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer, the build whose unit tests
# CI runs with the same sanitizers) and runs each for SECONDS (default 60):
#   recording  the recording loader on arbitrary bytes
#   startup    the whole start-up on arbitrary processors
#   command_line  quarzel-report's command line on arbitrary arguments
# The corpora grow in build/clang/corpus/<harness>, seeded from the recorded
# processors in tests/fixtures/cpuid; a finding is written to
# build/clang/findings/ and ends the script with status 1. Full logs are in
# build/clang/<harness>.log.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
shift || true
harnesses=("$@")
((${#harnesses[@]})) || harnesses=(recording startup command_line)
[[ $seconds =~ ^[1-9][0-9]*$ ]] || { echo "fuzz: SECONDS must be a whole number, not '$seconds'" >&2; exit 2; }

scripts/setup.sh
cmake --preset clang
cmake --build --preset clang --target fuzz_recording fuzz_startup fuzz_command_line fuzz_startup_seeds

build=build/clang
fixtures=(tests/fixtures/cpuid/*.txt)
mkdir -p "$build/corpus/recording" "$build/corpus/startup" "$build/corpus/command_line" \
  "$build/findings"
cp "${fixtures[@]}" "$build/corpus/recording/"
"$build/fuzz/fuzz_startup_seeds" "${fixtures[@]}" "$build/corpus/startup"

failed=0
for harness in "${harnesses[@]}"; do
  program=$build/fuzz/fuzz_$harness
  [[ -x $program ]] || { echo "fuzz: no harness '$harness'" >&2; exit 2; }
  log=$build/$harness.log
  dictionary=()
  [[ -f fuzz/$harness.dict ]] && dictionary=(-dict="fuzz/$harness.dict")
  echo "fuzz: $harness for $seconds s"
  # -timeout: an input that runs 30 s is a hang (a normal one takes milliseconds).
  if "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$harness-" "${dictionary[@]}" \
      "$build/corpus/$harness" >"$log" 2>&1; then
    # The last status line (coverage, corpus, executions per second) and the totals.
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
  else
    echo "fuzz: $harness found a fault; the end of its log:" >&2
    tail -n 60 "$log" >&2
    failed=1
  fi
done
exit "$failed"
