"""Reads a program's windows as a screen reader does, over AT-SPI.

Run inside a D-Bus session of its own (dbus-run-session), with Debian's
python3 and python3-pyatspi:

    atspi_tree.py [--boundaries] OUT FRAME PROGRAM [ARG...]

Starts the accessibility bus, then PROGRAM, and waits until PROGRAM shows a
frame named FRAME; writes the
program's accessible tree to OUT as JSON, then waits for PROGRAM to end and
exits with its status. Each node: role, name, description, text (for objects
with text), states, extents (screen x, y, width, height) and children.
With --boundaries, each object with text also has "boundaries": the answers
to the text at, before and after every offset for every kind of boundary, as
[kind, offset, "at"|"before"|"after", text, start, end], then the run of
equal text attributes at each character as ["attribute run", offset, "at",
"", start, end]; a call not answered
within 3 s ends the run with a message naming it, and no tree.
"""

import json
import os
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi

TIMEOUT = 20.0
BOUNDARIES = False
# A program that stops answering must not stop the reader with it.
Atspi.set_timeout(3000, 3000)

KINDS = [
    ("char", pyatspi.TEXT_BOUNDARY_CHAR),
    ("word start", pyatspi.TEXT_BOUNDARY_WORD_START),
    ("word end", pyatspi.TEXT_BOUNDARY_WORD_END),
    ("sentence start", pyatspi.TEXT_BOUNDARY_SENTENCE_START),
    ("sentence end", pyatspi.TEXT_BOUNDARY_SENTENCE_END),
    ("line start", pyatspi.TEXT_BOUNDARY_LINE_START),
    ("line end", pyatspi.TEXT_BOUNDARY_LINE_END),
]


def boundaries(text, length):
    answers = []
    asks = [("at", text.getTextAtOffset), ("before", text.getTextBeforeOffset), ("after", text.getTextAfterOffset)]
    for kind, code in KINDS:
        for offset in range(length + 1):
            for where, ask in asks:
                try:
                    piece, start, end = ask(offset, code)
                except Exception as error:  # a timeout: the program hangs
                    sys.exit(f"no answer to the text {where} offset {offset} by {kind}: {error}")
                answers.append([kind, offset, where, piece, start, end])
    # Where the text attributes at each character hold: a screen reader speaks
    # a text in such runs.
    for offset in range(length):
        try:
            _, start, end = text.getAttributes(offset)
        except Exception as error:
            sys.exit(f"no answer to the attributes at offset {offset}: {error}")
        answers.append(["attribute run", offset, "at", "", start, end])
    return answers


def node(accessible):
    entry = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
        "children": [],
    }
    try:
        text = accessible.queryText()
        entry["text"] = text.getText(0, -1)
        if BOUNDARIES:
            entry["boundaries"] = boundaries(text, text.characterCount)
    except NotImplementedError:
        pass
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    for child in accessible:
        if child is not None:
            entry["children"].append(node(child))
    return entry


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while listed
            continue
    return None


def has_frame(app, name):
    return any(child is not None and child.getRoleName() == "frame" and child.name == name for child in app)


def main():
    global BOUNDARIES
    args = sys.argv[1:]
    if args[:1] == ["--boundaries"]:
        BOUNDARIES = True
        args = args[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    out, frame, argv = args[0], args[1], args[2:]

    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"])
    program = None
    try:
        # The program finds the accessibility bus on the session bus when it
        # starts: it must be there first.
        deadline = time.monotonic() + TIMEOUT
        # (Asking the bus itself would start a second one through D-Bus activation.)
        while "true" not in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout:
            if time.monotonic() > deadline:
                sys.exit("the accessibility bus did not start")
            time.sleep(0.1)

        program = subprocess.Popen(argv)
        deadline = time.monotonic() + TIMEOUT
        tree = None
        while tree is None:
            if program.poll() is not None:
                sys.exit(f"{argv[0]} ended with {program.returncode} before its window showed")
            if time.monotonic() > deadline:
                sys.exit(f"{argv[0]} showed no window to AT-SPI")
            app = find_application(program.pid)
            if app is not None and has_frame(app, frame):
                tree = node(app)
            else:
                time.sleep(0.1)
        with open(out + ".part", "w", encoding="utf-8") as f:
            json.dump(tree, f, ensure_ascii=False, indent=1)
        os.rename(out + ".part", out)

        try:
            sys.exit(program.wait(timeout=TIMEOUT))
        except subprocess.TimeoutExpired:
            sys.exit(f"{argv[0]} did not end")
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        bus.send_signal(signal.SIGTERM)
        bus.wait()


if __name__ == "__main__":
    main()
