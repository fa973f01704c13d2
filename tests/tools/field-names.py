#!/usr/bin/env python3
"""The schema, --help and the man page name the same fields of --json.

Every member the schema names (at any depth) is named in the help's --json
paragraph and in the man page's JSON section; and every name with an
underscore there is one the schema names, so a field renamed or dropped in
one place and not in the others fails here.

Usage: field-names.py SCHEMA MANPAGE -- COMMAND...
"""

import json
import re
import subprocess
import sys


def schema_fields(node, names):
    if isinstance(node, dict):
        for name, value in node.get("properties", {}).items():
            names.add(name)
            schema_fields(value, names)
        for key in ("items", "$defs"):
            value = node.get(key)
            if isinstance(value, dict):
                for child in (value.values() if key == "$defs" else [value]):
                    schema_fields(child, names)
    return names


def words(text):
    return set(re.findall(r"[a-z0-9]+(?:_[a-z0-9]+)*", text))


def section(text, start, end, where):
    if start not in text or end not in text[text.index(start):]:
        sys.exit(f"field-names: {where} has no part from {start!r} to {end!r}")
    begin = text.index(start)
    return text[begin:text.index(end, begin)]


def main():
    schema_path, man_path, separator, *command = sys.argv[1:]
    assert separator == "--", __doc__
    fields = schema_fields(json.load(open(schema_path, encoding="utf-8")), set())
    fields.discard("format")  # the member each names by its value, "quarzel-report/3"
    help_text = subprocess.run(command + ["--help"], capture_output=True, text=True,
                               check=True).stdout
    man = open(man_path, encoding="utf-8").read().replace("\\-", "-").replace("\\_", "_")
    places = {
        "--help's --json": section(help_text, "  --json ", "  --details ", "--help"),
        "the man page's JSON section": section(man, ".SH JSON", ".SH FEATURE NAMES", "the man page"),
    }
    failures = []
    for where, text in places.items():
        named = words(text)
        for field in sorted(fields - named):
            failures.append(f"{where} does not name the schema's field {field}")
        for name in sorted(name for name in named if "_" in name and name not in fields):
            failures.append(f"{where} names {name}, which the schema does not")
    for failure in failures:
        print(f"field-names: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"field-names: the schema, --help and the man page name the same {len(fields)} fields")
    return 0


if __name__ == "__main__":
    sys.exit(main())
