#!/usr/bin/env bash
# Quarzel's metrics through a real node_exporter (Debian's
# prometheus-node-exporter binary, started here, not its service) on
# 127.0.0.1 at a free port, its textfile collector reading a folder of the
# test's own that the Debian package's service command fills (its ExecStart,
# with this build's programs). The scrape must carry the file's every series,
# read without error, with this machine's values: the vendor id, the logical
# processors, the total memory. Skipped (77) without node_exporter or curl.
# Usage: node-exporter.sh <quarzel-prometheus.service> <prometheus-textfile> <quarzel-report>
set -euo pipefail

service=$1
writer=$(realpath "$2")
report=$(realpath "$3")
exporter=/usr/bin/prometheus-node-exporter
[[ -x $exporter ]] ||
  { echo "node-exporter: skipped: $exporter is not installed (scripts/setup.sh installs prometheus-node-exporter)"; exit 77; }
command -v curl >/dev/null || { echo "node-exporter: skipped: curl is not installed"; exit 77; }
[[ -r /proc/cpuinfo && -r /proc/meminfo ]] || { echo "node-exporter: skipped: no /proc to compare with"; exit 77; }

work=$(mktemp -d)
exporter_pid=
cleanup() {
  [[ -z $exporter_pid ]] || { kill "$exporter_pid" 2>/dev/null; wait "$exporter_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "node-exporter: $*" >&2; [[ ! -s $work/exporter.log ]] || tail -n 20 "$work/exporter.log" >&2; exit 1; }

# The service's own command, with this build's writer and the test's folder.
command=$(sed -n 's/^ExecStart=//p' "$service")
read -r program folder <<<"$command"
[[ $program == /usr/libexec/quarzel/prometheus-textfile && $folder == /var/lib/prometheus/node-exporter ]] ||
  fail "the service runs '$command', not the writer into node_exporter's folder"
mkdir "$work/textfile"
start=$(date +%s%N)
PATH=$(dirname "$report"):$PATH "$writer" "$work/textfile" || fail "the service's command failed"
echo "node-exporter: the service's command took $((($(date +%s%N) - start) / 1000000)) ms"
[[ -s $work/textfile/quarzel.prom ]] || fail "the service's command wrote no quarzel.prom"
[[ $(ls -A "$work/textfile") == quarzel.prom ]] || fail "the folder holds more: $(ls -A "$work/textfile")"

# A free port on loopback: the system picks one, node_exporter takes it.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
  --collector.textfile --collector.textfile.directory="$work/textfile" >"$work/exporter.log" 2>&1 &
exporter_pid=$!
for ((i = 0; i < 300; i++)); do
  curl -sf "http://127.0.0.1:$port/metrics" >"$work/scrape" && break
  kill -0 "$exporter_pid" 2>/dev/null || fail "node_exporter ended"
  sleep 0.1
done
[[ -s $work/scrape ]] || fail "node_exporter did not answer on 127.0.0.1:$port within 30 s"

python3 - "$work/textfile/quarzel.prom" "$work/scrape" <<'PYTHON'
import re, sys

SAMPLE = re.compile(r'^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{.*\})?\s+(\S+)$')

def samples(path):
    found = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        match = SAMPLE.match(line)
        if not match:
            sys.exit(f"node-exporter: {path}: not a sample: {line!r}")
        name, labels, value = match.groups()
        labels = ",".join(sorted(re.findall(r'[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\]|\\.)*"', labels or "")))
        found[(name, labels)] = float(value)
    return found

written, scraped = samples(sys.argv[1]), samples(sys.argv[2])
failures = []
if scraped.get(("node_textfile_scrape_error", "")) != 0:
    failures.append("node_exporter could not read the file (node_textfile_scrape_error is not 0)")
ours = {key: value for key, value in scraped.items() if key[0].startswith("quarzel_")}
if ours != written:
    failures.append(f"the scrape's quarzel series differ from the file's: "
                    f"{sorted(set(ours.items()) ^ set(written.items()))[:5]}")

cpuinfo = open("/proc/cpuinfo").read()
vendor = re.search(r"^vendor_id\s*: (.*)$", cpuinfo, re.M).group(1)
processors = len(re.findall(r"^processor\s*:", cpuinfo, re.M))
memory = int(re.search(r"^MemTotal:\s*(\d+) kB", open("/proc/meminfo").read(), re.M).group(1)) * 1024

if not any(name.endswith("_info") and f'vendor_id="{vendor}"' in labels and value == 1
           for (name, labels), value in ours.items()):
    failures.append(f"no info series with vendor_id=\"{vendor}\"")
if not any("logical_processors" in name and value == processors for (name, _), value in ours.items()):
    failures.append(f"no logical processors series of {processors}")
if not any("memory" in name and "total" in name and name.endswith("_bytes") and value == memory
           for (name, _), value in ours.items()):
    failures.append(f"no total memory series of {memory} bytes (/proc/meminfo)")
if failures:
    sys.exit("node-exporter: " + "\nnode-exporter: ".join(failures))
print(f"node-exporter: {len(ours)} quarzel series scraped, each as written; vendor {vendor}, "
      f"{processors} logical processors, {memory} bytes of memory")
PYTHON
