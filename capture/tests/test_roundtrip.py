"""A capture made in the HMI process replays in hmi-host with the same frames,
on both clocks; a plug-in whose climate frame differs fails the replay."""

import os
import signal
import subprocess
import time

import pytest

from conftest import (EMULATOR, HOST, SCENARIOS, SHIPPED, WRONG_PLUGIN, command, conversation,
                      convert, host, journal, output)

# Under emulation on a busy machine a tap may come before its page is up and a
# frame later than on the car: the scenario's own expectations may fail there
# (exit 1), which says nothing of the capture, and the replay is given more time.
CAR_EXITS = (0, 1) if EMULATOR else (0,)
TOLERANCE = ["--tolerance", "1"] if EMULATOR else []


def capture_scenario(scenario, tmp_path):
    cap = tmp_path / "car.capture"
    r = host(["--scenario", SCENARIOS / f"{scenario}.scn"], capture=cap)
    assert r.returncode in CAR_EXITS, output(r)
    scn = tmp_path / "car.scn"
    convert(cap, scn, *TOLERANCE)
    return cap, scn


@pytest.mark.parametrize("scenario", SHIPPED)
def test_roundtrip(scenario, tmp_path):
    cap, scn = capture_scenario(scenario, tmp_path)
    car = conversation(cap)
    for clock in ([], ["--virtual-time"]):
        again = tmp_path / f"replay{len(clock)}.capture"
        r = host(["--scenario", scn] + clock, capture=again)
        assert r.returncode == 0, f"replay {' '.join(clock)}: {output(r)}"
        assert conversation(again) == car, f"replay {' '.join(clock)}"


def test_wrong_plugin_fails_at_the_first_differing_frame(tmp_path):
    cap, scn = capture_scenario("tour", tmp_path)
    first = next(w for w in journal(cap) if w[1] == "command" and w[2] == "1882")
    car_bytes = " ".join(first[5:])
    lines = scn.read_text().splitlines()
    for clock in ([], ["--virtual-time"]):
        r = host(["--plugin", WRONG_PLUGIN, "--fail-fast", "--scenario", scn] + clock,
                 preload=False)
        assert r.returncode != 0, output(r)
        failed = [l for l in r.stderr.splitlines() if ": expected " in l]
        assert len(failed) == 1, output(r)
        # The failure names the scenario line of the car's first climate frame,
        # which starts with its time, and gives both byte strings.
        where, _, message = failed[0].partition(": expected frame 1882 ")
        line = lines[int(where.rsplit(":", 1)[1]) - 1]
        assert line == next(l for l in lines if " expect frame 1882 " in l), line
        assert f"expect frame 1882 {car_bytes} within" in line, line
        expected, _, got = message.partition(" s, got ")
        expected = expected.rsplit(" within ", 1)[0]
        assert expected == car_bytes, failed[0]
        assert len(got.split()) == 25 and got != car_bytes, failed[0]


def test_sigkill_leaves_a_replayable_capture(tmp_path):
    cap = tmp_path / "killed.capture"
    cmd, env = command(HOST, ["--scenario", SCENARIOS / "tour.scn"], capture=cap)
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        # Killed once the second climate frame is in the file, mid-session.
        while sum(" command 1882 " in l for l in (cap.read_text().splitlines()
                                                   if cap.exists() else [])) < 2:
            assert p.poll() is None, "hmi-host ended before it was killed"
            assert time.monotonic() < deadline, "no second climate frame within 60 s"
            time.sleep(0.05)
        p.send_signal(signal.SIGKILL)
    finally:
        p.kill()
        p.wait(timeout=30)
    assert p.returncode == -signal.SIGKILL
    text = cap.read_text(encoding="ascii")
    assert text.endswith("\n"), "the capture ends inside a line"
    scn = tmp_path / "killed.scn"
    convert(cap, scn, *TOLERANCE)
    again = tmp_path / "replay.capture"
    r = host(["--scenario", scn, "--virtual-time"], capture=again)
    assert r.returncode == 0, output(r)
    car = conversation(cap)
    assert sum(1 for c in car if c[:2] == ("frame", "1882")) >= 2
    assert conversation(again)[: len(car)] == car
