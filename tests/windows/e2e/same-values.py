"""Every control that quarzel-report.exe --json lists (argument 1), with its
caption and enabled state, is on the window the probe described (standard
input), but the speeds, measured anew, and the free memory, read live."""
import json
import sys
from collections import Counter

MEASURED = {"Panel8", "Label38", "Label39", "Panel12"}

controls = json.load(open(sys.argv[1], encoding="ascii"))["controls"]
wanted = Counter((c["caption"], c["enabled"]) for c in controls if c["name"] not in MEASURED)
shown = Counter()
for line in sys.stdin.read().splitlines():
    if line.startswith("control "):
        _, _, state, caption = (line.split(" ", 3) + [""])[:4]
        shown[(caption, state == "enabled")] += 1
missing = wanted - shown
if missing:
    sys.exit("not on the window: %s" % sorted(missing.elements()))
