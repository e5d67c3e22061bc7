"""The client over a host's control socket: answers, errors, time, trace."""

import os
import subprocess
import time

import pytest

import acctrl


@pytest.fixture
def host(host_program):
    with acctrl.Host(host_program) as h:
        yield h


def test_answers_are_data_lines_then_ok(host):
    assert host.send("reverse on") == ""
    state = acctrl.client.json.loads(host.send("dump"))
    assert state["vehicle"]["reverse"] is True
    assert host.dump()["hmi"]["screen"] == "camera"


@pytest.mark.parametrize(
    "line, error, message",
    [
        ("frobnicate", acctrl.CommandError, "unknown command 'frobnicate'"),
        ("advance 0.0005", acctrl.CommandError, "advance: '0.0005'"),
        ("expect iBlowerStatus 9 within 0.1", acctrl.ExpectationFailed,
         "expected iBlowerStatus 9 within 0.1 s, got 3"),
        ("EXPECT iBlowerStatus 9 within 0.1", acctrl.ExpectationFailed, "got 3"),
    ],
)
def test_error_answers_raise_with_the_hosts_message(host, line, error, message):
    with pytest.raises(error) as caught:
        host.send(line)
    assert message in caught.value.message
    assert str(caught.value) == caught.value.message
    assert caught.value.line == line
    # The connection goes on after an error.
    assert host.send("settle") == ""


def test_a_failed_expectation_is_an_assertion(host):
    with pytest.raises(AssertionError, match="got 3"):
        host.expect("iBlowerStatus 9 within 0.1")
    host.expect("expect iBlowerStatus 3")  # the word itself may be given


def test_advance_moves_the_virtual_clock(host):
    trace = host.trace()
    host.advance(2.5)
    host.send("reverse on")
    host.settle()
    times = [r["time"] for r in trace if r.get("opcode") == 1901]
    assert times == [2.5]


def test_times_are_sent_as_plain_decimals(host):
    host.advance(1e-3)  # '0.001', not '1e-03'
    host.advance(2)
    with pytest.raises(ValueError):
        host.advance(float("nan"))
    with pytest.raises(ValueError):
        host.advance("soon")


def test_trace_yields_the_records_as_they_arrive(host):
    trace = host.trace()
    host.send("reverse on")
    host.settle()
    records = list(trace)
    rear = [r for r in records if r.get("opcode") == 1901]
    assert rear and rear[0]["service"] == "core" and rear[0]["kind"] == "notify"
    assert list(trace) == []  # each record once
    trace.close()
    list(trace)  # what came before the trace was off
    host.send("reverse off")
    host.settle()
    assert list(trace) == []


def test_trace_as_text_from_a_host_that_traces_so(host_program, tmp_path):
    with acctrl.Host(host_program, args=["--trace-format", "text"]) as host:
        with host.trace() as trace:
            host.send("reverse on")
            host.settle()
            texts = [r["text"] for r in trace]
    assert any("1901 rear PDC frame" in t for t in texts), texts


def test_connect_drives_a_host_started_elsewhere(host_program, tmp_path, monkeypatch):
    runtime = tmp_path / "run"
    runtime.mkdir(mode=0o700)
    monkeypatch.setenv("XDG_RUNTIME_DIR", str(runtime))
    process = subprocess.Popen(
        [host_program, "--offscreen", "--virtual-time", "--control", "bench"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
    )
    try:
        deadline = time.monotonic() + 30
        while not (runtime / "bench").exists():
            assert process.poll() is None and time.monotonic() < deadline, "host did not listen"
            time.sleep(0.01)
        with acctrl.connect("bench") as client:
            client.send("reverse on")
            client.expect("screen camera")
            client.quit()
        assert process.wait(30) == 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def test_no_host_to_connect_to(tmp_path):
    with pytest.raises(acctrl.HostError, match="cannot reach hmi-host at .*nobody"):
        acctrl.connect(tmp_path / "nobody")


@pytest.mark.parametrize(
    "name, environment, expected",
    [
        ("/run/x/hmi", {}, "/run/x/hmi"),
        ("./hmi", {}, "./hmi"),
        ("hmi", {"XDG_RUNTIME_DIR": "/run/user/7"}, "/run/user/7/hmi"),
        ("hmi", {"TMPDIR": "/var/tmp"}, "/var/tmp/hmi-host-runtime-%d/hmi" % os.getuid()),
        ("hmi", {}, "/tmp/hmi-host-runtime-%d/hmi" % os.getuid()),
    ],
)
def test_socket_names_resolve_as_the_host_resolves_them(monkeypatch, name, environment, expected):
    monkeypatch.delenv("XDG_RUNTIME_DIR", raising=False)
    monkeypatch.delenv("TMPDIR", raising=False)
    for key, value in environment.items():
        monkeypatch.setenv(key, value)
    assert acctrl.socket_path(name) == expected


def test_one_line_at_a_time(host):
    for line in ("reverse on\nreverse off", "dump\r"):
        with pytest.raises(ValueError):
            host.send(line)
    assert host.dump()["vehicle"]["reverse"] is False


def test_a_host_that_went_away(host):
    host.process.kill()
    host.process.wait()
    with pytest.raises(acctrl.HostError):
        host.send("reverse on")
    assert not host.connected
