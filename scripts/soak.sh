#!/usr/bin/env bash
# scripts/soak.sh [ROUNDS]: runs the end-to-end and host tests ROUNDS times
# (10 when not given) while stress-ng keeps every processor busy four times
# over, and prints each round's failures, test by test with what failed (a
# unit test's first failed expectation, a script's message), then a table of
# every test that failed in any round. Exits 1 when any test failed.
#
# The tests are those of the ci (Linux) and windows (under Wine) presets,
# each configured and built first, before the load starts. SOAK_PRESETS and
# SOAK_TESTS (a CTest regular expression) choose others: CI runs
# `SOAK_TESTS='^e2e_' scripts/soak.sh 1`.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
rounds=${1:-10}
tests=${SOAK_TESTS:-'^e2e_|Host'}
read -r -a presets <<<"${SOAK_PRESETS:-ci windows}"
load=$((4 * $(nproc)))
out=build/soak
rm -rf "$out"
mkdir -p "$out"
: >"$out/failed"

command -v stress-ng >/dev/null || { echo "soak: stress-ng is missing (scripts/setup.sh)" >&2; exit 2; }
for preset in "${presets[@]}"; do
  { cmake --preset "$preset" && cmake --build --preset "$preset" -j2; } >"$out/build-$preset.log" 2>&1 ||
    { echo "soak: the $preset preset does not build (see $out/build-$preset.log)" >&2; exit 2; }
done
stress-ng --cpu "$load" --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true' EXIT
echo "soak: $rounds rounds of '$tests' (${presets[*]}) at load $load (stress-ng --cpu $load)"

# The failed tests of a JUnit file, one a line: the name, a tab, and what
# failed: a unit test's first failed expectation, or else the last line the
# test printed (a script's message).
failures() {
  python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as tree
for case in tree.parse(sys.argv[1]).iter("testcase"):
    if case.find("failure") is not None or case.get("status") == "fail":
        lines = [l.strip() for l in (case.findtext("system-out") or "").splitlines() if l.strip()]
        after = [i + 1 for i, l in enumerate(lines) if l.endswith("Failure") and i + 1 < len(lines)]
        what = lines[after[0]] if after else lines[-1] if lines else ""
        print(f"{case.get('name')}\t{what[:200]}")
PY
}

for ((round = 1; round <= rounds; ++round)); do
  for preset in "${presets[@]}"; do
    junit=$out/$round-$preset.xml
    ctest --preset "$preset" -R "$tests" --output-junit "$PWD/$junit" \
      >"$out/$round-$preset.log" 2>&1 || true
    ran=$(grep -c '<testcase' "$junit" || true)
    mapfile -t failed < <(failures "$junit")
    printf 'round %d %-8s %3d tests, %d failed\n' "$round" "$preset" "$ran" "${#failed[@]}"
    for line in "${failed[@]}"; do
      printf '  %s: %s\n' "${line%%$'\t'*}" "${line#*$'\t'}"
      echo "$preset ${line%%$'\t'*}" >>"$out/failed"
    done
  done
done

# Each test that failed: how often, of how many rounds.
sed -i '/^[^ ]* $/d;/^$/d' "$out/failed"
if [[ ! -s $out/failed ]]; then
  echo "soak: every test passed in every round (logs in $out)"
  exit 0
fi
echo "soak: failures (preset test: rounds failed of $rounds; logs in $out)"
sort "$out/failed" | uniq -c | awk -v rounds="$rounds" '{ print "  " $2 " " $3 ": " $1 " of " rounds }'
exit 1
