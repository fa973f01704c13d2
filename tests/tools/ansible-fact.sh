#!/usr/bin/env bash
# The Ansible local fact (docs/examples/quarzel.fact) through Debian's
# ansible-core on this machine: installed with the copy module as the README
# shows, gathered with the setup module, and this machine's vendor id read
# back from ansible_local.quarzel. Skipped (77) without ansible.
# Usage: ansible-fact.sh <quarzel.fact> <quarzel-report>
set -euo pipefail

fact=$1
report=$2
command -v ansible >/dev/null || { echo "ansible-fact: skipped: ansible is not installed (scripts/setup.sh installs ansible-core)"; exit 77; }
[[ -r /proc/cpuinfo ]] || { echo "ansible-fact: skipped: no /proc/cpuinfo to compare with"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Ansible's own files in the test's folder, not in the home folder.
export ANSIBLE_HOME=$work/home ANSIBLE_LOCAL_TEMP=$work/tmp ANSIBLE_REMOTE_TEMP=$work/tmp
export ANSIBLE_NOCOLOR=1 ANSIBLE_FORCE_COLOR=0 ANSIBLE_DEPRECATION_WARNINGS=0 ANSIBLE_PYTHON_INTERPRETER=$(command -v python3)
# The fact runs quarzel-report by its name, as from /usr/bin.
PATH=$(dirname "$(realpath "$report")"):$PATH
[[ $(basename "$report") == quarzel-report ]] || { echo "ansible-fact: $report is not quarzel-report" >&2; exit 1; }

ansible localhost -i localhost, -c local -m ansible.builtin.copy \
  -a "src=$fact remote_src=true dest=$work/facts.d/ mode=0755" >"$work/copy.out" ||
  { cat "$work/copy.out" >&2; echo "ansible-fact: the copy task failed" >&2; exit 1; }
ansible localhost -i localhost, -c local -m ansible.builtin.setup \
  -a "fact_path=$work/facts.d gather_subset=!all,!min,local" >"$work/setup.out" ||
  { cat "$work/setup.out" >&2; echo "ansible-fact: gathering the facts failed" >&2; exit 1; }

expected=$(sed -n 's/^vendor_id[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
python3 - "$work/setup.out" "$expected" <<'PYTHON'
import json, sys
text = open(sys.argv[1]).read()
# "localhost | SUCCESS => {...}"
result = json.loads(text[text.index("{"):])
quarzel = result["ansible_facts"]["ansible_local"]["quarzel"]
if not isinstance(quarzel, dict) or quarzel.get("format") != "quarzel-report/3":
    sys.exit(f"ansible-fact: ansible_local.quarzel is not the JSON of format 3: {str(quarzel)[:500]}")
if "x86_64_level" not in quarzel["beyond"]:
    sys.exit("ansible-fact: ansible_local.quarzel.beyond has no x86_64_level")
vendor_id = quarzel["processor"]["vendor_id"]
if vendor_id != sys.argv[2]:
    sys.exit(f"ansible-fact: ansible_local.quarzel.processor.vendor_id is {vendor_id!r}, "
             f"/proc/cpuinfo says {sys.argv[2]!r}")
print(f"ansible-fact: ansible_local.quarzel.processor.vendor_id is {vendor_id}, as /proc/cpuinfo says")
print("ansible-fact: beyond:", json.dumps(quarzel["beyond"]))
PYTHON
