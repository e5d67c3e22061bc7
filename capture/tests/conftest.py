"""What the capture's tests share: running hmi-host and the probe with the
capture library preloaded, the tool, and reading a capture's frames."""

import os
import subprocess
import sys
from pathlib import Path

HOST = os.environ.get("HMI_HOST", "")
LIBRARY = os.environ.get("CAPTURE_LIBRARY", "")
TOOL = os.environ.get("CAPTURE_TOOL", "")
PROBE = os.environ.get("CAPTURE_PROBE", "")
WRONG_PLUGIN = os.environ.get("WRONG_PLUGIN", "")
SCENARIOS = Path(os.environ.get("SCENARIOS", "."))
# Under qemu-user the guest's environment is given to the emulator: an
# LD_PRELOAD of its own would go into the emulator.
EMULATOR = os.environ.get("AC_TEST_EMULATOR", "")
SHIPPED = ["tour", "climate-session", "parking-approach", "reverse-camera"]
DEADLINE = 180  # seconds any one process may take before the test fails


def command(program, args, capture=None, extra=None, preload=True):
    """The command line and environment that run program with the capture."""
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    guest = {}
    if preload:
        guest["LD_PRELOAD"] = LIBRARY
    if capture is not None:
        guest["ACCTRL_CAPTURE"] = str(capture)
    guest.update(extra or {})
    cmd = [program] + [str(a) for a in args]
    if EMULATOR:
        cmd = [EMULATOR] + [x for k, v in guest.items() for x in ("-E", f"{k}={v}")] + cmd
    else:
        env.update(guest)
    return cmd, env


def run(program, args, capture=None, extra=None, preload=True):
    cmd, env = command(program, args, capture, extra, preload)
    try:
        return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{' '.join(cmd)} did not end within {DEADLINE} s")


def host(args, capture=None, **kw):
    return run(HOST, args, capture, **kw)


def convert(capture, scenario, *options):
    r = subprocess.run([sys.executable, TOOL, str(capture), "-o", str(scenario)] + list(options),
                       capture_output=True, text=True, timeout=DEADLINE)
    assert r.returncode == 0, r.stderr
    return r


def journal(capture):
    """The capture's complete record lines, split into words, in time order."""
    text = Path(capture).read_text(encoding="ascii")
    lines = [l for l in text.split("\n")[1:-1] if l and not l.startswith("#")]
    return sorted((l.split() for l in lines), key=lambda w: int(w[0]))


def conversation(capture):
    """What the plug-in sent on its own: command frames and the other calls, in order."""
    said = []
    for w in journal(capture):
        if w[1] == "command":
            said.append(("frame", w[2], " ".join(w[5:])))
        elif w[1] in ("hmi-status", "pdc-state", "abox"):
            said.append((w[1], " ".join(w[2:3] if w[1] != "abox" else w[3:])))
    return said


def output(r):
    return f"exit {r.returncode}\n--- stdout\n{r.stdout}\n--- stderr\n{r.stderr}"
