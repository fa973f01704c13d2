#!/usr/bin/env python3
"""The lists of feature names in the schema and the man page, from the program's table.

"features" in --json's "beyond" holds names of the program's feature table
(profile/Features.cpp). The schema lists them (the enum of its items) and the
man page's FEATURE NAMES section lists them with the CPUID bit each is read
from; both are written from the table as scripts/feature-table prints it, so
that neither is copied by hand.

Usage: feature-names.py [--write] SCHEMA MANPAGE -- COMMAND...
  COMMAND runs the feature-table program. Without --write, nothing is changed:
  it fails, saying what differs, when a list is not the table's; with --write
  the lists are written in place (cmake --build --preset ci --target
  feature-names does that).
"""

import difflib
import json
import subprocess
import sys

MAN_START = '.\\" The feature names: written by scripts/feature-names.py from the program\'s table.\n'
MAN_END = '.\\" The end of the feature names.\n'


def table(command):
    rows = []
    for line in subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines():
        name, leaf, subleaf, register, bit = line.split("\t")
        rows.append((name, int(leaf, 16), int(subleaf, 16), register, int(bit)))
    if not rows:
        sys.exit("feature-names: the feature-table program printed no row")
    return rows


def schema_text(text, rows):
    schema = json.loads(text)
    items = schema["properties"]["beyond"]["properties"]["features"]["items"]
    items.pop("pattern", None)
    items["enum"] = sorted({row[0] for row in rows})
    return json.dumps(schema, indent=2, ensure_ascii=False) + "\n"


def man_block(rows):
    """One paragraph per leaf, subleaf and register, in the order CPUID numbers them;
    the subleaf named for the leaves that have several. Names are neither
    hyphenated nor spread apart."""
    lines = [MAN_START, ".ad l\n"]
    groups = {}
    for name, leaf, subleaf, register, bit in rows:
        groups.setdefault((leaf, subleaf, register), []).append((bit, name))
    subleaves = {leaf for name, leaf, subleaf, register, bit in rows if subleaf}
    for (leaf, subleaf, register), bits in sorted(groups.items()):
        where = f"leaf {leaf:X}, subleaf {subleaf:X}" if leaf in subleaves else f"leaf {leaf:X}"
        lines.append(".TP\n")
        lines.append(f".B {where}, {register}\n")
        lines.append(", ".join(f"\\%{name}\\~({bit})" for bit, name in sorted(bits)) + "\n")
    lines += [".ad\n", MAN_END]
    return "".join(lines)


def man_text(text, rows):
    if text.count(MAN_START) != 1 or text.count(MAN_END) != 1:
        sys.exit("feature-names: the man page has no one block of feature names between\n"
                 f"  {MAN_START}and\n  {MAN_END}")
    begin = text.index(MAN_START)
    end = text.index(MAN_END) + len(MAN_END)
    return text[:begin] + man_block(rows) + text[end:]


def main():
    arguments = sys.argv[1:]
    write = arguments[:1] == ["--write"]
    if write:
        arguments = arguments[1:]
    if len(arguments) < 4 or arguments[2] != "--":
        sys.exit(__doc__)
    schema_path, man_path, _, *command = arguments
    rows = table(command)
    failures = []
    for path, make in ((schema_path, schema_text), (man_path, man_text)):
        with open(path, encoding="utf-8") as file:
            text = file.read()
        wanted = make(text, rows)
        if wanted == text:
            continue
        if write:
            with open(path, "w", encoding="utf-8") as file:
                file.write(wanted)
            print(f"feature-names: wrote the feature names of {path}")
        else:
            failures.append(path)
            print(f"feature-names: {path} does not list the names of the feature table; "
                  "cmake --build --preset ci --target feature-names writes them:", file=sys.stderr)
            difference = difflib.unified_diff(text.splitlines(), wanted.splitlines(),
                                              "committed", "from the table", n=0, lineterm="")
            for line in list(difference)[:60]:
                print(f"  {line}", file=sys.stderr)
    if failures:
        return 1
    if not write:
        print(f"feature-names: the schema and the man page list the table's "
              f"{len({row[0] for row in rows})} names")
    return 0


if __name__ == "__main__":
    sys.exit(main())
