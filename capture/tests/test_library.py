"""The capture library never harms the HMI: without ACCTRL_CAPTURE it records
nothing; a full ring drops and counts and never blocks a callback; a file that
cannot be written stops the capture with one log line while the HMI runs on;
the size cap; a file that exists or a link is never written through."""

import os

import pytest

from conftest import PROBE, SCENARIOS, host, journal, output, run


def log_lines(r):
    return [l for l in r.stderr.splitlines() if l.startswith("acctrl-capture:")]


def test_without_a_file_nothing_is_recorded():
    r = host(["--scenario", SCENARIOS / "tour.scn", "--virtual-time"])
    assert r.returncode == 0, output(r)
    assert log_lines(r) == []
    r = run(PROBE, ["flood", 1000])
    assert r.returncode == 0 and "delivered 1000" in r.stdout, output(r)


def test_a_process_that_records_nothing_makes_no_file(tmp_path):
    # As a launcher that passes the environment on to the HMI it starts.
    cap = tmp_path / "launcher.capture"
    r = host(["--help"], capture=cap)
    assert r.returncode == 0, output(r)
    assert not cap.exists()
    assert log_lines(r) == []


def test_full_ring_drops_and_counts_and_never_blocks(tmp_path):
    cap = tmp_path / "flood.capture"
    n = 20000
    # 16 records per thread and a writer that sleeps an hour: the ring is full
    # at once, and only the end of the process drains it.
    r = run(PROBE, ["flood", n], capture=cap,
            extra={"ACCTRL_CAPTURE_RING": "16", "ACCTRL_CAPTURE_INTERVAL_MS": "3600000"})
    assert r.returncode == 0 and f"delivered {n}" in r.stdout, output(r)
    records = journal(cap)
    notified = sum(1 for w in records if w[1:3] == ["notify", "core"])
    dropped = sum(int(w[2]) for w in records if w[1] == "dropped")
    assert 0 < notified <= 16, notified
    assert notified + dropped == n, (notified, dropped)
    assert log_lines(r) == []


def test_write_error_stops_the_capture_and_the_hmi_runs_on(tmp_path):
    cap = tmp_path / "small.capture"
    r = run(PROBE, ["reads", 300], capture=cap, extra={"ACCTRL_CAPTURE_INTERVAL_MS": "5"})
    assert r.returncode == 0 and "read 300" in r.stdout, output(r)
    lines = log_lines(r)
    assert len(lines) == 1, output(r)
    assert f"cannot write {cap}" in lines[0] and "capturing stopped" in lines[0], lines[0]
    text = cap.read_text(encoding="ascii")
    assert len(text) <= 4096 and text.endswith("\n")
    assert 0 < len(journal(cap)) < 300


def test_size_cap(tmp_path):
    cap = tmp_path / "capped.capture"
    r = run(PROBE, ["reads", 200], capture=cap,
            extra={"ACCTRL_CAPTURE_MAX": "4096", "ACCTRL_CAPTURE_INTERVAL_MS": "5"})
    assert r.returncode == 0 and "read 200" in r.stdout, output(r)
    assert len(log_lines(r)) == 1 and "size cap" in log_lines(r)[0], output(r)
    text = cap.read_text(encoding="ascii")
    last = text.splitlines()[-1]
    assert last == "# stopped: the size cap of 4096 bytes is reached", last
    assert len(text) - len(last) - 1 <= 4096


@pytest.mark.parametrize("kind", ["file", "link"])
def test_never_writes_over_a_file_or_through_a_link(tmp_path, kind):
    target = tmp_path / "precious"
    target.write_text("keep\n")
    cap = target
    if kind == "link":
        cap = tmp_path / "link.capture"
        cap.symlink_to(target)
    r = run(PROBE, ["flood", 100], capture=cap)
    assert r.returncode == 0 and "delivered 100" in r.stdout, output(r)
    lines = log_lines(r)
    assert len(lines) == 1 and f"cannot write {cap}" in lines[0], output(r)
    assert target.read_text() == "keep\n"


def test_payloads_are_copied_as_the_interface_sizes_them(tmp_path):
    scn = tmp_path / "unknown.scn"
    scn.write_text("0.2 notify 1883 1 2 3\n0.2 notify 1953 0 9 9\n"
                   "0.3 notify 1900 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n0.4 end\n")
    cap = tmp_path / "unknown.capture"
    r = host(["--scenario", scn, "--virtual-time"], capture=cap)
    assert r.returncode == 0, output(r)
    notes = [w for w in journal(cap) if w[1:3] == ["notify", "core"]]
    # Opcode 1883 is a read, not a notification: its size is unknown, nothing is read.
    front = "01 02 03 04 05 06 07 08 09 0a 0b 0c".split()
    assert [w[3:] for w in notes] == [["1883", "0", "0", "?"], ["1953", "0", "0", "00"],
                                      ["1900", "0", "0"] + front]
