"""Runs a program under the Orca screen reader and writes down what Orca said.

Run on an X server of the test's own, inside a D-Bus session of its own
(dbus-run-session), with Debian's python3:

    orca_speech.py OUT WORK STEP... -- PROGRAM [ARG...]

Starts a window manager (openbox), the accessibility bus and Orca (its
preferences and debug log in WORK), then PROGRAM. Each STEP is "KEYS|TEXT":
press KEYS (xdotool's names, "ctrl+Left" held down until then; none: press
nothing), then wait until Orca says
something holding TEXT. Orca speaks no audio here: what it says is read from
the "SPEECH OUTPUT:" lines of its debug log (kept in WORK). OUT gets one line per
utterance, and "> KEYS" where a key was pressed, whether the steps all came
or not; the exit status is 0 when they did.
"""

import ast
import os
import re
import signal
import subprocess
import sys
import threading
import time
import tty

# Generous: Orca and the program start slowly on a busy machine.
START_TIMEOUT = 60.0
STEP_TIMEOUT = 60.0
SPEECH = re.compile(r" - SPEECH OUTPUT: ('(?:[^'\\]|\\.)*'|\"(?:[^\"\\]|\\.)*\")")


class DebugLog:
    """Orca's debug output as it comes. Orca buffers its debug file unless it
    is a terminal, when it writes each line at once: it gets a pseudo-terminal,
    read here into a file."""

    def __init__(self, path):
        self.master, self.terminal = os.openpty()
        tty.setraw(self.terminal)  # no line endings rewritten
        self.path = path
        self.lock = threading.Lock()
        self.text = ""
        threading.Thread(target=self._read, daemon=True).start()

    def name(self):
        return os.ttyname(self.terminal)

    def _read(self):
        with open(self.path, "w", encoding="utf-8") as copy:
            while True:
                try:
                    data = os.read(self.master, 65536)
                except OSError:  # every writer gone
                    return
                if not data:
                    return
                text = data.decode("utf-8", errors="replace")
                copy.write(text)
                copy.flush()
                with self.lock:
                    self.text += text

    def spoken(self):
        with self.lock:
            text = self.text
        return [ast.literal_eval(m.group(1)) for m in SPEECH.finditer(text)]


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(0.1)


def bus_has(name):
    # (Asking the bus itself would start it through D-Bus activation.)
    return "true" in subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
         "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


def window_manager_runs():
    return "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True).stdout


def main():
    args = sys.argv[1:]
    if "--" not in args or args.index("--") < 2:
        sys.exit(__doc__)
    split = args.index("--")
    out, work, steps, argv = args[0], args[1], args[2:split], args[split + 1:]
    prefs = os.path.join(work, "prefs")
    os.makedirs(prefs, exist_ok=True)
    log = DebugLog(os.path.join(work, "orca.log"))
    spoken = log.spoken

    transcript = []
    started = []
    status = 0
    try:
        started.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(window_manager_runs, START_TIMEOUT, "the window manager did not start")
        started.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"]))
        wait_for(lambda: bus_has("org.a11y.Bus"), START_TIMEOUT, "the accessibility bus did not start")
        started.append(subprocess.Popen(["orca", "-u", prefs, "--debug-file", log.name()],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: any("Screen reader on" in s for s in spoken()), START_TIMEOUT, "Orca did not start")
        heard = len(spoken())

        started.append(subprocess.Popen(argv))
        for step in steps:
            keys, _, text = step.partition("|")
            if keys:
                now = spoken()
                transcript.extend(now[heard:])
                heard = len(now)
                transcript.append("> " + keys)
                # Modifiers held until Orca has spoken, as a user's are: Orca
                # reads them from the last key event, which xdotool's quick
                # release would otherwise be.
                *held, key = keys.split("+")
                for modifier in held:
                    subprocess.run(["xdotool", "keydown", modifier], check=True)
                subprocess.run(["xdotool", "key", key], check=True)
            try:
                wait_for(lambda: any(text in s for s in spoken()[heard:]), STEP_TIMEOUT,
                         f"Orca did not say {text!r} after {keys or 'the start'}")
            finally:
                for modifier in reversed(held if keys else []):
                    subprocess.run(["xdotool", "keyup", modifier], check=True)
            if started[-1].poll() is not None:
                raise RuntimeError(f"{argv[0]} ended with {started[-1].returncode}")
        transcript.extend(spoken()[heard:])
    except (TimeoutError, RuntimeError, subprocess.CalledProcessError) as error:
        transcript.extend(spoken()[heard:] if "heard" in locals() else spoken())
        print(error, file=sys.stderr)
        status = 1
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        with open(out + ".part", "w", encoding="utf-8") as f:
            f.writelines(line + "\n" for line in transcript)
        os.rename(out + ".part", out)
    sys.exit(status)


if __name__ == "__main__":
    main()
