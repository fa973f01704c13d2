#!/usr/bin/env python3
"""quarzel-report --json, format 3, checked from outside the program.

The schema is checked against the draft 2020-12 meta-schema, and so is format
2's kept beside it (--schema2): the documents of format 2 given by --format2
validate against it, and so does every output of format 3 once the facts
format 3 adds are taken out of it. Every output is validated against the
format 3 schema: each recorded processor, a recording of bytes that
JSON must escape, and with --host this machine, and this machine recorded and
replayed, which gives the live document again, measured fields aside. Every value of "processor" and
"system" is compared with the caption or report line it comes from, read here
anew; "beyond" of a recording with what its leaves say, decoded here anew, and
of this machine with /proc/cpuinfo where --cpuinfo names it (the family,
model, vendor id and whether a hypervisor is present).

Usage: json-report.py --schema FILE [--schema2 FILE [--format2 DOCUMENT...]]
                      [--recordings DIR]... [--host [--cpuinfo FILE]] -- COMMAND...
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

import jsonschema

FEATURES = {  # field: the label that shows it
    "amd_3dnow": "Label12", "amd_3dnow_ext": "Label13", "sse": "Label16", "sse2": "Label22",
    "mmx": "Label21", "mmx_ext": "Label4", "serial_number": "Label17", "acpi": "Label44",
}
KILOBYTES = {"l1_code_kb": "Label28", "l1_data_kb": "Label32", "l1_total_kb": "Label33",
             "l2_kb": "Label34"}
MEGAHERTZ = {"l1_speed_mhz": "Label38", "l2_speed_mhz": "Label39"}

failures = []


def fail(where, what):
    failures.append(f"{where}: {what}")


def expect(where, what, actual, expected, source="the window shows"):
    if actual != expected:
        fail(where, f"{what} is {actual!r}, {source} {expected!r}")


def figure(caption, before, after):
    """The number a caption shows between `before` and `after`, or None."""
    text = caption.strip(" ")
    if not (text.startswith(before) and text.endswith(after)) or len(text) < len(before) + len(after):
        return None
    number = text[len(before):len(text) - len(after)].strip(" ").replace(",", ".")
    if not re.fullmatch(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?", number):
        return None
    return Decimal(number)


def run_json(where, command):
    result = subprocess.run(command, capture_output=True, timeout=300)
    if result.returncode != 0:
        fail(where, f"exit {result.returncode}: {result.stderr.decode('latin-1')}")
        return None, None
    try:
        text = result.stdout.decode("ascii")
    except UnicodeDecodeError:
        fail(where, "the JSON is not plain ASCII")
        return None, None
    try:
        # Numbers as written, to compare their digits with the captions'.
        return json.loads(text), json.loads(text, parse_float=Decimal)
    except ValueError as error:
        fail(where, f"no JSON: {error}")
        return None, None


def check_window_facts(where, document):
    """Every value of "processor" and "system" against its caption or line."""
    captions = {control["name"]: control["caption"] for control in document["controls"]}
    lines = document["report"]
    processor, system = document["processor"], document["system"]
    expect(where, "vendor_id", processor["vendor_id"], captions["Panel1"])
    expect(where, "vendor_id", "Vendor: " + processor["vendor_id"], lines[2])
    expect(where, "name", processor["name"], captions["Panel3"])
    full_name = lines[4][len("cpuname2: "):]
    vendor = processor["vendor"]
    if not (lines[4].startswith("cpuname2: ") and full_name.startswith(vendor)
            and full_name.endswith(processor["name"])
            and full_name[len(vendor):len(full_name) - len(processor["name"])].strip(" ") == ""):
        fail(where, f"vendor {vendor!r} and name are not line 5, {lines[4]!r}")
    expect(where, "family", str(processor["family"]), captions["Panel4"])
    expect(where, "model", str(processor["model"]), captions["Panel5"])
    expect(where, "codename", processor["codename"], captions["Panel7"] or None)
    expect(where, "stepping_name", processor["stepping_name"], captions["Panel2"] or None)
    signature = int(lines[24][len("Cpu signature"):])
    expect(where, "signature", processor["signature"], signature)
    expect(where, "stepping", processor["stepping"], signature & 15 if signature else None)
    if processor["stepping_name"] is not None and processor["stepping"] is not None:
        if not processor["stepping_name"].startswith(str(processor["stepping"])):
            fail(where, f"stepping {processor['stepping']} is not {processor['stepping_name']!r}")
    if captions["Panel8"]:
        expect(where, "clock_mhz", processor["clock_mhz"], figure(captions["Panel8"], "", " Mhz"))
    elif not isinstance(processor["clock_mhz"], (Decimal, int)):
        fail(where, f"clock_mhz is {processor['clock_mhz']!r} where the window shows none")
    for field, label in FEATURES.items():
        expect(where, field, processor["features"][field], captions[label] == "Yes")
        if captions[label] not in ("Yes", "No"):
            fail(where, f"{label} shows {captions[label]!r}")
    for field, label in KILOBYTES.items():
        expect(where, field, processor["caches"][field], figure(captions[label], "", " kb"))
    for field, label in MEGAHERTZ.items():
        expect(where, field, processor["caches"][field], figure(captions[label], "", " Mhz"))
    expect(where, "serial_number", processor["serial_number"], captions["Label49"] or None)
    expect(where, "the serial number's title shown", captions["Label40"] != "",
           processor["serial_number"] is not None)
    if processor["serial_number"] is not None:
        expect(where, "serial_number", "Processor serial nr.:" + processor["serial_number"],
               lines[25])

    os_name, build = system["os"]["name"], system["os"]["build"]
    shown = captions["Panel10"]
    if build is None:
        if shown not in (os_name, os_name + " Build "):
            fail(where, f"os {system['os']!r} is not {shown!r}")
    else:
        expect(where, "os", os_name + " Build " + build, shown)
    expect(where, "os", "Windows version: " + shown, lines[26])
    expect(where, "memory_total_mb", system["memory_total_mb"],
           figure(captions["Panel11"], "Total: ", " mb Ram"))
    expect(where, "memory_free_mb", system["memory_free_mb"],
           figure(captions["Panel12"], "Free: ", " mb Ram"))


def leaves_of(recording):
    """The subleaf-0 answers of a recording's first logical processor, the first
    of a leaf listed twice winning."""
    leaves = {}
    sections = 0
    with open(recording, encoding="latin-1") as lines:
        for line in lines:
            if re.match(r"-+\[ (CPUID Registers / )?Logical CPU #", line):
                sections += 1
                if sections == 2:
                    break
            match = re.match(r"\ufeff?CPUID ([0-9A-Fa-f]{8})(?::[ \t]+|[ \t]+)([0-9A-Fa-f]{8})"
                             r"-([0-9A-Fa-f]{8})-([0-9A-Fa-f]{8})-([0-9A-Fa-f]{8})"
                             r"(?:[ \t]+\[SL ([0-9A-Fa-f]+)\])?", line.strip())
            if match and int(match[6] or "0", 16) == 0:
                leaves.setdefault(int(match[1], 16), [int(match[i], 16) for i in range(2, 6)])
    return leaves


def register_bytes(*values):
    return b"".join(value.to_bytes(4, "little") for value in values)


def expected_beyond(leaves):
    """What the vendors' manuals say the leaves mean."""
    if not leaves:
        return {"brand_string": None, "family": None, "model": None, "hypervisor_vendor_id": None,
                "stepping": None}
    answer = lambda leaf: leaves.get(leaf, [0, 0, 0, 0])  # noqa: E731
    eax0, ebx0, ecx0, edx0 = answer(0)
    vendor = register_bytes(ebx0, edx0, ecx0)
    family = model = hypervisor = brand = stepping = None
    if eax0 >= 1:
        signature, _, ecx1, _ = answer(1)
        stepping = signature & 15
        base_family, base_model = (signature >> 8) & 15, (signature >> 4) & 15
        family = base_family + ((signature >> 20) & 255 if base_family == 15 else 0)
        if vendor in (b"AuthenticAMD", b"HygonGenuine"):
            extended = base_family == 15
        else:
            extended = base_family in (6, 15)
        model = base_model + (((signature >> 16) & 15) << 4 if extended else 0)
        if ecx1 & (1 << 31):
            hypervisor = register_bytes(*answer(0x40000000)[1:]).rstrip(b"\0").decode("latin-1")
    highest = answer(0x80000000)[0]
    if highest & 0x80000000 and highest >= 0x80000004:
        text = b"".join(register_bytes(*answer(leaf)) for leaf in range(0x80000002, 0x80000005))
        text = text.split(b"\0")[0].strip(b" ").decode("latin-1")
        brand = text or None
    return {"brand_string": brand, "family": family, "model": model,
            "hypervisor_vendor_id": hypervisor, "stepping": stepping}


# The facts format 3 adds to "beyond".
FORMAT3_BEYOND = ["stepping", "features", "x86_64_level", "microarchitecture", "codename",
                  "packages", "cores", "logical_processors", "logical_processors_read",
                  "core_types", "caches", "tsc_mhz"]


def as_format2(document):
    """A document of format 3 with what format 3 adds taken out: the clock's
    origin, the further facts of "beyond"."""
    document = dict(document, format="quarzel-report/2")
    del document["clock"]
    document["beyond"] = {key: value for key, value in document["beyond"].items()
                          if key not in FORMAT3_BEYOND}
    return document


def valid(where, validator, document, what="schema"):
    errors = sorted(validator.iter_errors(document), key=lambda error: list(error.path))
    for error in errors:
        fail(where, f"{what}: {'/'.join(map(str, error.path))}: {error.message}")
    return not errors


def check(where, command, validator, validator2, leaves=None):
    plain, exact = run_json(where, command)
    if plain is None or not valid(where, validator, plain):
        return None
    if validator2 and not valid(where, validator2, as_format2(plain), "format 2's schema"):
        return None
    check_window_facts(where, exact)
    if leaves is not None:
        beyond = {key: plain["beyond"][key] for key in expected_beyond({})}
        expect(where, "beyond", beyond, expected_beyond(leaves), "the leaves say")
    return plain


def odd_bytes_recording(folder):
    """A processor whose vendor id, brand string and hypervisor id hold every
    kind of byte JSON must escape or that is no UTF-8."""
    def words(data):
        return [int.from_bytes(data[i:i + 4], "little") for i in range(0, len(data), 4)]
    vendor = b'"Q\\u\x01\n\x7f\xff\xc3(\x00x'
    brand = (b'  \xe9t\xe9 "quoted" back\\slash \x1b[2J \xc0\xaf\x00tail').ljust(48, b"\0")
    hypervisor = b"\x00\\\"\x0d\x80TCG\x00\x00\x00\x00"
    ebx, edx, ecx = words(vendor)
    lines = [f"CPUID 00000000: 00000001-{ebx:08X}-{ecx:08X}-{edx:08X}",
             "CPUID 00000001: 00A00F11-00000800-80000000-078BFBFF",
             "CPUID 40000000: 40000001-%08X-%08X-%08X" % tuple(words(hypervisor)),
             "CPUID 80000000: 80000004-00000000-00000000-00000000"]
    for index, leaf in enumerate(range(0x80000002, 0x80000005)):
        lines.append(f"CPUID {leaf:08X}: " + "-".join(
            f"{word:08X}" for word in words(brand[16 * index:16 * index + 16])))
    path = os.path.join(folder, "odd-bytes.txt")
    with open(path, "w", encoding="ascii") as file:
        file.write("\n".join(lines) + "\n")
    return path, vendor, brand.split(b"\0")[0].strip(b" "), hypervisor.rstrip(b"\0")


def cpuinfo_beyond(path):
    """The first processor of /proc/cpuinfo: the kernel reads the same leaves."""
    fields = {}
    with open(path, encoding="latin-1") as cpuinfo:
        for line in cpuinfo:
            if not line.strip():
                break
            name, _, value = line.partition(":")
            fields[name.strip()] = value.strip()
    return fields


def measured_aside(document):
    """The document without what each run measures anew: the clocks and the free memory."""
    document = json.loads(json.dumps(document))
    document["processor"]["clock_mhz"] = None
    for key in ("l1_speed_mhz", "l2_speed_mhz"):
        document["processor"]["caches"][key] = None
    document["system"]["memory_free_mb"] = None
    document["clock"]["measured_at"] = None
    for control in document["controls"]:
        if control["caption"].endswith(" Mhz") or control["name"] == "Panel12":  # free memory
            control["caption"] = "(measured)"
    document["report"] = ["(measured)" if line.endswith(" Mhz") else line
                          for line in document["report"]]
    return document


def check_replayed_host(command, document, validator):
    """This machine recorded, then replayed at its measured clock: the same document."""
    where = "this machine replayed"
    recorded = subprocess.run(command + ["--record", "-"], capture_output=True, timeout=300)
    if recorded.returncode != 0:
        fail(where, f"--record exited with {recorded.returncode}: {recorded.stderr!r}")
        return
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "this-machine.txt")
        with open(path, "wb") as file:
            file.write(recorded.stdout)
        megahertz = max(1, round(document["processor"]["clock_mhz"] or 1000))
        replayed = check(where, command + ["--replay", path, "--mhz", str(megahertz), "--json"],
                         validator, None)
    if not replayed:
        return
    live, again = measured_aside(document), measured_aside(replayed)
    for key in live:
        expect(where, key, again.get(key), live[key], "the live program gives")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--schema", required=True)
    parser.add_argument("--schema2")
    parser.add_argument("--format2", nargs="*", default=[])
    parser.add_argument("--recordings", action="append", default=[])
    parser.add_argument("--host", action="store_true")
    parser.add_argument("--cpuinfo")
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()

    validators = []
    for path in (options.schema, options.schema2):
        if not path:
            validators.append(None)
            continue
        with open(path, encoding="utf-8") as file:
            schema = json.load(file)
        try:
            jsonschema.Draft202012Validator.check_schema(schema)
        except jsonschema.exceptions.SchemaError as error:
            print(f"json-report: {path} is no draft 2020-12 schema: {error.message}", file=sys.stderr)
            return 1
        validators.append(jsonschema.Draft202012Validator(schema))
    validator, validator2 = validators
    checked = 0
    for path in options.format2:
        with open(path, encoding="ascii") as file:
            valid(path, validator2, json.load(file), "format 2's schema")

    for folder in options.recordings:
        recordings = sorted(name for name in os.listdir(folder) if name.endswith(".txt"))
        for name in recordings:
            path = os.path.join(folder, name)
            check(name, options.command + ["--replay", path, "--json"], validator, validator2,
                  leaves_of(path))
            checked += 1
    if options.recordings:
        with tempfile.TemporaryDirectory() as folder:
            path, vendor, brand, hypervisor = odd_bytes_recording(folder)
            document = check("odd bytes", options.command + ["--replay", path, "--json"],
                             validator, validator2, leaves_of(path))
            if document:
                expect("odd bytes", "vendor_id", document["processor"]["vendor_id"],
                       vendor.decode("latin-1"))
                expect("odd bytes", "brand_string", document["beyond"]["brand_string"],
                       brand.decode("latin-1"))
                expect("odd bytes", "hypervisor_vendor_id",
                       document["beyond"]["hypervisor_vendor_id"], hypervisor.decode("latin-1"))
            checked += 1

    if options.host:
        document = check("this machine", options.command + ["--json"], validator, validator2)
        checked += 1
        if document:
            print(json.dumps({key: document[key] for key in ("processor", "system", "beyond")},
                             indent=2))
            check_replayed_host(options.command, document, validator)
            checked += 1
        if document and options.cpuinfo:
            cpuinfo = cpuinfo_beyond(options.cpuinfo)
            beyond = document["beyond"]
            kernel = "/proc/cpuinfo says"
            expect("this machine", "beyond.family", str(beyond["family"]), cpuinfo.get("cpu family"),
                   kernel)
            expect("this machine", "beyond.model", str(beyond["model"]), cpuinfo.get("model"), kernel)
            expect("this machine", "beyond.stepping", str(beyond["stepping"]),
                   cpuinfo.get("stepping"), kernel)
            # (Not the brand string: a kernel may name the processor otherwise.)
            expect("this machine", "vendor_id", document["processor"]["vendor_id"],
                   cpuinfo.get("vendor_id"), kernel)
            expect("this machine", "a hypervisor", beyond["hypervisor_vendor_id"] is not None,
                   "hypervisor" in cpuinfo.get("flags", "").split(), kernel)

    for failure in failures:
        print(f"json-report: {failure}", file=sys.stderr)
    if failures:
        return 1
    print(f"json-report: {checked} outputs valid against the schema, each value the window's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
