#!/usr/bin/env bash
# The built quarzel-report on every recorded processor: lines 1 to 26 byte for
# byte as the golden report says, line 27 this machine's Windows version line,
# every line ended by CR LF; and the JSON form valid, with the same lines.
# Usage: goldens.sh <recordings folder> <golden folder> <command...>
set -euo pipefail

recordings=$1
goldens=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "goldens: $*" >&2
  failures=$((failures + 1))
}

for recording in "$recordings"/*.txt; do
  name=$(basename "$recording")
  [[ -f $goldens/$name ]] || fail "no golden report for $name"
done

for golden in "$goldens"/*.txt; do
  name=$(basename "$golden")
  recording=$recordings/$name
  [[ -f $recording ]] || { fail "no recording for the golden report $name"; continue; }

  if ! "$@" --replay "$recording" >"$work/report" 2>"$work/errors"; then
    fail "$name: the tool failed: $(cat "$work/errors")"
    continue
  fi
  [[ ! -s $work/errors ]] || fail "$name: the tool wrote to standard error: $(cat "$work/errors")"

  # The expected bytes: the golden lines with CR LF, line 27 as the tool wrote it
  # once it is checked to be a Windows version line.
  line27=$(sed -n '27p' "$work/report")
  [[ $line27 == "Windows version: "?*$'\r' ]] || fail "$name: line 27 is not a version line: $line27"
  head -n 26 "$golden" | sed 's/$/\r/' >"$work/expected"
  printf '%s\n' "$line27" >>"$work/expected"
  cmp -s "$work/expected" "$work/report" || {
    fail "$name: the report differs from the golden one"
    diff <(cat -A "$work/expected") <(cat -A "$work/report") >&2 || true
  }

  if command -v python3 >/dev/null; then
    "$@" --replay "$recording" --json >"$work/json" 2>"$work/errors" ||
      { fail "$name: --json failed: $(cat "$work/errors")"; continue; }
    python3 - "$work/json" "$work/report" <<'PYTHON' || fail "$name: the JSON form is wrong"
import json, sys
document = json.load(open(sys.argv[1], encoding="ascii"))
lines = open(sys.argv[2], "rb").read().decode("latin-1").split("\r\n")[:-1]
assert document["report"] == lines, "report lines differ from the text form"
names = [control["name"] for control in document["controls"]]
assert "Panel1" in names and "Label49" in names, names
assert all(isinstance(c["enabled"], bool) for c in document["controls"])
PYTHON
  fi
done

if ((failures)); then
  echo "goldens: $failures failed" >&2
  exit 1
fi
echo "goldens: every recorded processor gives its golden report"
