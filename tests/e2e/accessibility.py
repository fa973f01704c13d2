"""What a screen reader finds in the running program, through AT-SPI.

Usage: accessibility.py REPORT.json [--read-only]

Waits for the main window of the program named "quarzel", reads its whole
tree, prints it as a screen reader would say it, one control a line, and
checks it against REPORT.json (quarzel-report --json of the same machine):
every value control is there with the report's caption as its name and its
enabled state, labelled by its caption label (and that label the label for
it); the buttons are push buttons. Then presses "Update" and "Exit" through
their actions. Exits 1 with the reasons when anything differs.
"""
import json
import re
import sys
import time

import pyatspi
from gi.repository import GLib

# The caption label of every value control, as the window lays them out.
# The memory and version lines have none: their texts say what they are.
CAPTIONS = {
    "Panel1": "Label6", "Panel3": "Label7", "Panel4": "Label8", "Panel5": "Label9",
    "Panel2": "Label1", "Panel7": "Label10", "Panel8": "Label25",
    "Label12": "Label14", "Label13": "Label15", "Label16": "Label18", "Label22": "Label23",
    "Label21": "Label20", "Label4": "Label3", "Label17": "Label19", "Label44": "Label43",
    "Label28": "Label27", "Label32": "Label29", "Label33": "Label30", "Label34": "Label31",
    "Label38": "Label36", "Label39": "Label37", "Label49": "Label40",
}
UNLABELLED = {"Panel10", "Panel11", "Panel12", "Label40"}
# Measured or live values: the window's run and the report's differ.
SPEED = re.compile(r"^ *[0-9]+[.,][0-9]+ Mhz$")
FREE = re.compile(r"^Free: [0-9.,]+ mb Ram$")
LIVE = {"Panel8": SPEED, "Label38": SPEED, "Label39": SPEED,
        "Panel12": FREE}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def ident(accessible):
    try:
        return accessible.get_accessible_id() or ""
    except Exception:  # an object gone meanwhile
        return ""


def walk(accessible, depth=0):
    yield accessible, depth
    for child in accessible:
        if child is not None:
            yield from walk(child, depth + 1)


def targets(accessible, kind):
    found = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == kind:
            found += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return found


def enabled(accessible):
    return accessible.getState().contains(pyatspi.STATE_ENABLED)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "quarzel":
            return app
    return None


def main_window(deadline):
    while time.time() < deadline:
        app = application()
        if app is not None:
            for window in app:
                try:
                    if window is not None and window.name == "Quarzel" and window.childCount:
                        return window
                except GLib.GError:
                    # A window that went away while it was looked at (the
                    # splash, closing): not the main window.
                    continue
        time.sleep(0.2)
    return None


def press(window, caption):
    for accessible, _ in walk(window):
        if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON and accessible.name == caption:
            action = accessible.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "click":
                    action.doAction(i)
                    return True
    fail(f'no push button "{caption}" with a click action')
    return False


def announced_after(action, text):
    """Whether a notification whose name matches `text` shows within 60 s
    of `action`: what the window announces, as a screen reader hears it."""
    heard = []

    def on_event(event):
        try:
            source = event.source
            if source.getRole() == pyatspi.ROLE_NOTIFICATION and text.match(source.name or ""):
                heard.append(source.name)
                pyatspi.Registry.stop()
        except GLib.GError:  # gone meanwhile
            pass

    def give_up():
        pyatspi.Registry.stop()
        return GLib.SOURCE_REMOVE

    events = ("object:state-changed:showing", "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(on_event, *events)
    def act():
        action()
        return GLib.SOURCE_REMOVE

    GLib.idle_add(act)
    timeout = GLib.timeout_add_seconds(60, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, *events)
    if heard:
        GLib.source_remove(timeout)
    return bool(heard)


def main():
    report = json.load(open(sys.argv[1]))
    window = main_window(time.time() + 120)
    if window is None:
        print("no main window in the AT-SPI tree", file=sys.stderr)
        return 1
    if window.getRole() != pyatspi.ROLE_FRAME:
        fail(f"the main window is a {window.getRoleName()}, not a frame")

    # What a screen reader reads, control by control.
    by_id = {}
    for accessible, depth in walk(window):
        by_id.setdefault(ident(accessible), accessible)
        labels = [label.name for label in targets(accessible, pyatspi.RELATION_LABELLED_BY)]
        said = ", ".join(labels + [repr(accessible.name)])
        state = "" if enabled(accessible) else " (dimmed)"
        print(f"{'  ' * depth}{accessible.getRoleName()}: {said}{state}")

    for control in report["controls"]:
        name, caption = control["name"], control["caption"]
        accessible = by_id.get(name)
        if accessible is None:
            fail(f"{name} is not in the tree")
            continue
        live = LIVE.get(name)
        if live and not (live.match(accessible.name) or not caption):
            fail(f'{name} reads "{accessible.name}", not a value like "{caption}"')
        elif not live and accessible.name != caption:
            fail(f'{name} reads "{accessible.name}", the report has "{caption}"')
        if enabled(accessible) != control["enabled"]:
            fail(f"{name} is {'' if enabled(accessible) else 'not '}enabled, the report says "
                 f"{control['enabled']}")
        if name in UNLABELLED:
            continue
        labels = targets(accessible, pyatspi.RELATION_LABELLED_BY)
        if [ident(label) for label in labels] != [CAPTIONS.get(name)]:
            fail(f"{name} is labelled by {[ident(label) for label in labels]}, "
                 f"not by {CAPTIONS.get(name)}")
            continue
        if accessible.getRole() != pyatspi.ROLE_LABEL:
            fail(f"{name} is read as a {accessible.getRoleName()}, not as a label")
        if labels[0].getRole() != pyatspi.ROLE_LABEL or accessible not in targets(
                labels[0], pyatspi.RELATION_LABEL_FOR):
            fail(f'the label "{labels[0].name}" is not a label for {name}')
    for name in ("Button1", "Button4", "Button2"):
        button = by_id.get(name)
        if button is None or button.getRole() != pyatspi.ROLE_PUSH_BUTTON:
            fail(f"{name} is not a push button")

    if "--read-only" not in sys.argv:
        if not announced_after(lambda: press(window, "Update"), FREE):
            fail("Update announced no free memory within 60 s")
        if application() is None:
            fail("the program went away after Update")
        press(window, "Exit")
    return 1 if failures else 0


sys.exit(main())
