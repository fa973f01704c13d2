#!/usr/bin/env bash
# quarzel-report.exe under Wine against the Linux quarzel-report on this
# machine: the processor's lines are the same (3-9, 11-21, 25, 26; lines 10,
# 22 and 23 are measured, 27 is the operating system's), line 27 is the
# Windows version Wine reports with its build number, "beyond" of --json is the
# same, and bad input gives the same exit codes and messages (but for the
# system's own words for an error).
# Usage: report-vs-linux.sh <linux quarzel-report> <wine.sh> <prefix> <quarzel-report.exe>
set -euo pipefail

linux=$1
windows=("${@:2}")

linux_report=$("$linux")
windows_report=$("${windows[@]}")
printf '%s\n' "$windows_report"

processor_lines='3,9p;11,21p;25,26p'
diff <(sed -n "$processor_lines" <<<"$linux_report") <(sed -n "$processor_lines" <<<"$windows_report")
# Today's facts ("beyond" of --json) are the processor's, whichever system asks.
beyond() {
  "$@" --json | python3 -c 'import json, sys
print(json.dumps(json.load(sys.stdin)["beyond"], indent=1, sort_keys=True))'
}
diff <(beyond "$linux") <(beyond "${windows[@]}")
[[ $(sed -n 27p <<<"$windows_report") =~ ^Windows\ version:\ .*\ Build\ [0-9]+$'\r'$ ]] ||
  { echo "report-vs-linux: line 27 is no Windows version with a build number" >&2; exit 1; }

# The exit code and standard error (line ends as Linux writes them, the
# system's words after "missing.txt: " left out).
outcome() {
  local code=0 errors
  errors=$("$@" 2>&1 >/dev/null) || code=$?
  echo "exit $code"
  tr -d '\r' <<<"$errors" | sed 's/\(missing\.txt: \).*/\1/'
}
for arguments in "--replay missing.txt" "--bogus" "--mhz 0"; do
  # shellcheck disable=SC2086 # the arguments are words
  diff <(outcome "$linux" $arguments) <(outcome "${windows[@]}" $arguments) ||
    { echo "report-vs-linux: $arguments gives another outcome than on Linux" >&2; exit 1; }
done
echo "report-vs-linux: the processor's lines, exit codes and messages are Linux's"
