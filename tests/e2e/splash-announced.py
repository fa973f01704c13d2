"""What a screen reader hears while the program starts, through AT-SPI.

Usage: splash-announced.py

Listens to window events; prints "listening" once it does, then the events
it hears. Waits for the main window ("Quarzel") to be announced and checks
that the splash window ("Wait calculating cpu speed") was announced before
it, while the splash was still on the screen (asked of the X server, which
the program's busy start cannot hold up). Exits 1 with the reasons when it
was not.
"""
import subprocess
import sys

import pyatspi
from gi.repository import GLib

SPLASH = "Wait calculating cpu speed"
MAIN = "Quarzel"
heard = {"splash": None, "main": False}


def on_screen(title):
    """Whether a window titled `title` is mapped on the X server."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return found.returncode == 0


def on_window_event(event):
    name = event.any_data if isinstance(event.any_data, str) else ""
    print(f"heard {event.type}: {name!r}", flush=True)
    if event.type in ("window:create", "window:activate") and name == SPLASH:
        if heard["splash"] is None and not heard["main"]:
            heard["splash"] = on_screen(SPLASH)
    elif event.type == "window:create" and name == MAIN:
        heard["main"] = True
        pyatspi.Registry.stop()


def give_up():
    print("no main window announced within 60 s", file=sys.stderr)
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


def main():
    pyatspi.Registry.registerEventListener(on_window_event, "window:")
    print("listening", flush=True)
    GLib.timeout_add_seconds(60, give_up)
    pyatspi.Registry.start()
    if not heard["main"]:
        return 1
    if heard["splash"] is None:
        print(f'the splash window "{SPLASH}" was not announced before the main window',
              file=sys.stderr)
        return 1
    if not heard["splash"]:
        print(f'the splash window "{SPLASH}" was announced only once it had gone', file=sys.stderr)
        return 1
    return 0


sys.exit(main())
