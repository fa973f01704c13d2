#!/usr/bin/env bash
# The fleet playbook (docs/examples/fleet.yml) run by Debian's ansible-core
# over an inventory of 50 hosts, each a local connection replaying one of the
# recorded processors, ten at a time (forks). Its fleet.csv and fleet.md must
# have one row per host equal to what that recording's JSON says, and
# below-level.txt exactly the hosts whose recordings are below the level.
# Every other host runs quarzel-report through a stand-in that answers as an
# older version does (format 2: none of the facts format 3 adds to "beyond"),
# so a host whose program does not give a fact is proven to have empty cells
# and to be below no level. The recordings reach from processors without
# 64-bit mode to x86-64-v4, so the level's comparison meets hosts on both
# sides of it. Skipped (77) without ansible-playbook.
# Usage: fleet-playbook.sh <fleet.yml> <quarzel-report> <recordings folder>...
set -euo pipefail

# Absolute: each host's commands run in a folder of Ansible's.
playbook=$(realpath "$1")
report=$(realpath "$2")
shift 2
command -v ansible-playbook >/dev/null ||
  { echo "fleet-playbook: skipped: ansible-playbook is not installed (scripts/setup.sh installs ansible-core)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Ansible's own files in the test's folder, not in the home folder.
export ANSIBLE_HOME=$work/home ANSIBLE_LOCAL_TEMP=$work/tmp ANSIBLE_REMOTE_TEMP=$work/tmp
export ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_DEPRECATION_WARNINGS=0
export ANSIBLE_PYTHON_INTERPRETER=$(command -v python3) ANSIBLE_HOST_KEY_CHECKING=0
export ANSIBLE_RETRY_FILES_ENABLED=0

# The stand-in: quarzel-report's JSON as an older version gives it.
cat >"$work/stand-in" <<STAND_IN
#!/usr/bin/env python3
import json, subprocess, sys
document = json.loads(subprocess.run(["$report"] + sys.argv[1:], check=True,
                                     capture_output=True).stdout)
for key in ["stepping", "features", "x86_64_level", "microarchitecture", "codename", "packages",
            "cores", "logical_processors", "logical_processors_read", "core_types", "caches",
            "tsc_mhz"]:
    del document["beyond"][key]
print(json.dumps(document))
STAND_IN
chmod +x "$work/stand-in"

hosts=50
mapfile -t files < <(for folder; do find "$(realpath "$folder")" -name '*.txt'; done | sort)
((${#files[@]} > 0)) || { echo "fleet-playbook: no recordings in $*" >&2; exit 1; }
{
  echo "[fleet]"
  for ((i = 0; i < hosts; i++)); do
    printf 'host%02d ansible_connection=local quarzel_replay=%s' "$i" "${files[i % ${#files[@]}]}"
    printf ' quarzel_report=%s' "$( ((i % 2 == 0)) && echo "$report" || echo "$work/stand-in")"
    echo
  done
} >"$work/inventory"

start=$(date +%s%N)
ansible-playbook -i "$work/inventory" --forks 10 "$playbook" \
  -e "quarzel_summary_dir=$work/summary" \
  -e quarzel_min_level=x86-64-v3 -e quarzel_feature=avx512f >"$work/play.out" 2>&1 ||
  { cat "$work/play.out" >&2; echo "fleet-playbook: the playbook failed" >&2; exit 1; }
echo "fleet-playbook: the playbook over $hosts hosts took $((($(date +%s%N) - start) / 1000000)) ms"

python3 - "$work/inventory" "$work/summary" "$report" <<'PYTHON'
import csv, json, subprocess, sys

inventory, summary, report = sys.argv[1:4]
MIN_LEVEL = 3
hosts = []
for line in open(inventory):
    if line.startswith("host"):
        name, *variables = line.split()
        variables = dict(variable.split("=", 1) for variable in variables)
        hosts.append((name, variables["quarzel_replay"], variables.get("quarzel_report", report)))

failures = []
expected_rows, expected_below, cache = [], [], {}
for name, replay, program in hosts:
    if (replay, program) not in cache:
        cache[replay, program] = json.loads(subprocess.run(
            [program, "--json", "--replay", replay], check=True, capture_output=True).stdout)
    document = cache[replay, program]
    beyond = document["beyond"]
    known = lambda key: "" if beyond.get(key) is None else str(beyond[key])
    level = "" if "x86_64_level" not in beyond else beyond["x86_64_level"] or "none"
    caches = beyond.get("caches")
    l3 = "" if caches is None else str(sum(c["size_kb"] * (c["instances"] or 1)
                                           for c in caches if c["level"] == 3))
    features = beyond.get("features")
    feature = "" if features is None else "yes" if "avx512f" in features else "no"
    expected_rows.append([name, document["processor"]["vendor_id"], known("brand_string"),
                          known("microarchitecture"), level, known("cores"),
                          known("logical_processors"), l3, feature])
    if level == "none" or (level.startswith("x86-64-v") and int(level[8:]) < MIN_LEVEL):
        expected_below.append(name)

header = ["host", "vendor", "brand", "microarchitecture", "x86_64_level", "cores", "threads",
          "l3_kb", "avx512f"]
with open(f"{summary}/fleet.csv", newline="") as file:
    rows = list(csv.reader(file))
if rows[:1] != [header]:
    failures.append(f"fleet.csv's header is {rows[:1]}")
if rows[1:] != expected_rows:
    for got, want in zip(rows[1:], expected_rows):
        if got != want:
            failures.append(f"fleet.csv: {got} where the recording says {want}")
    if len(rows) - 1 != len(expected_rows):
        failures.append(f"fleet.csv has {len(rows) - 1} rows for {len(expected_rows)} hosts")

lines = open(f"{summary}/fleet.md").read().splitlines()
table = [[cell.strip().replace("\\|", "|") for cell in line.strip("|").split(" | ")]
         for line in lines[2:]]
if table != expected_rows:
    failures.append(f"fleet.md's rows are not the recordings': {lines[:4]}")

below = open(f"{summary}/below-level.txt").read().splitlines()
if below != expected_below:
    failures.append(f"below-level.txt lists {below}, the recordings say {expected_below}")

# The level's comparison met hosts on both sides of it.
if not expected_below or len(expected_below) == len(hosts):
    failures.append(f"{len(expected_below)} of {len(hosts)} hosts below the level: nothing compared")

if failures:
    sys.exit("fleet-playbook: " + "\nfleet-playbook: ".join(failures))
print(f"fleet-playbook: {len(rows) - 1} rows, each its recording's; "
      f"{len(below)} hosts below x86-64-v3")
PYTHON
