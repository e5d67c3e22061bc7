"""acctrl-capture-scn: what each record of a capture becomes in the scenario."""

import importlib.machinery
import importlib.util
import subprocess
import sys

import pytest

from conftest import TOOL

loader = importlib.machinery.SourceFileLoader("acctrl_capture_scn", TOOL)
spec = importlib.util.spec_from_loader(loader.name, loader)
scn = importlib.util.module_from_spec(spec)
loader.exec_module(scn)

HEADER = "# acctrl-capture 1\n"
CLIMATE_FILL = "01 01 0f 01 0f 01 01 01 01 ff ff 01 01 01 01 0f 0f 01 00 00 00 00 00 00 00"


def convert(text, *options, tmp_path):
    cap = tmp_path / "in.capture"
    cap.write_text(text)
    r = subprocess.run([sys.executable, TOOL, str(cap)] + list(options), capture_output=True,
                       text=True, timeout=60)
    return r


def body(text, *options, tmp_path):
    r = convert(text, *options, tmp_path=tmp_path)
    assert r.returncode == 0, r.stderr
    return [l for l in r.stdout.splitlines() if l and not l.startswith("#")]


def climate(changes):
    b = CLIMATE_FILL.split()
    for i, v in changes.items():
        b[i] = f"{v:02x}"
    return " ".join(b)


def test_replies_are_queued_when_the_read_before_them_was_made(tmp_path):
    text = HEADER + "\n".join([
        "1000 attach core 0 1",
        "1500 read core 1954 0 0 1 req 00 reply 02",
        "2000 notify core 1953 0 0 01",
        "900000 read core 1954 0 -1 0 req 00 reply 00",
        "2501000 read core 1954 0 0 1 req 00 reply 03",
        "2600000 read reverse 0 1",
    ]) + "\n"
    assert body(text, tmp_path=tmp_path) == [
        "0 replay",
        "0.000 reply 1954 length 1 2",
        "0.000 reply reverse 1",
        "0.000 reply 1954 result -1 length 0 0",
        "0.001 notify 1953 1",
        "0.899 reply 1954 length 1 3",
    ]


@pytest.mark.parametrize("service", ["core", "video", "common"])
def test_attach_fails_as_on_the_car(service, tmp_path):
    text = HEADER + f"5 attach {service} -1 0\n9 attach {service} 0 1\n"
    assert body(text, tmp_path=tmp_path) == ["0 replay", f"0.000 attach {service} fail"]


@pytest.mark.parametrize("frame, write", [
    (climate({2: 3}), "set iBlowerStatus 3"),
    (climate({3: 0}), "set iSyncStatus 0"),
    (climate({9: 0x2d}), "set iDriverTempStatus 45"),
    (climate({16: 2}), "set iAirModeStatusPassenger 2"),
    (climate({}), "set iDUALStatus 0"),
])
def test_climate_frames_are_asked_for_by_the_write_that_makes_them(frame, write, tmp_path):
    text = HEADER + f"10 attach core 0 1\n500000 command 1882 0 0 {frame}\n"
    assert body(text, tmp_path=tmp_path)[1:] == [
        f"0.499 {write}", f"0.499 expect frame 1882 {frame} within 0.25"]


@pytest.mark.parametrize("frame", [climate({2: 3, 4: 1}), climate({17: 0}),
                                   CLIMATE_FILL[:-2] + "01"])
def test_a_climate_frame_no_write_makes_is_expected_only(frame, tmp_path):
    r = convert(HEADER + f"0 attach core 0 1\n1000 command 1882 0 0 {frame}\n",
                tmp_path=tmp_path)
    assert r.returncode == 0, r.stderr
    assert "fits no single write" in r.stdout
    assert [l for l in r.stdout.splitlines() if l.startswith("0.001")] == [
        f"0.001 expect frame 1882 {frame} within 0.25"]


def test_seat_frames_write_the_levels_the_record_lacks(tmp_path):
    text = HEADER + "\n".join([
        "0 attach core 0 1",
        # The seat status: driver heat 1 (byte 4), passenger vent 2 (byte 3).
        "1000 read core 1840 0 0 5 req - reply 00 00 00 02 01",
        "2000 command 1839 0 0 01 03 00 02",  # passenger heat 3
        "3000 command 1839 0 0 00 00 00 00",  # from that record: three levels to write
        "4000 command 1839 0 0 00 00 00 00",  # the same again: one write
    ]) + "\n"
    assert body(text, tmp_path=tmp_path)[2:] == [
        "0.002 set iPassengerHeatStatus 3",
        "0.002 expect frame 1839 01 03 00 02 within 0.25",
        "0.003 set iDriverHeatStatus 0",
        "0.003 set iPassengerHeatStatus 0",
        "0.003 set iPassengerVentStatus 0",
        "0.003 expect frame 1839 00 00 00 00 within 0.25",
        "0.004 set iDriverHeatStatus 0",
        "0.004 expect frame 1839 00 00 00 00 within 0.25",
    ]


@pytest.mark.parametrize("bytes_, call", [
    ("a0 00 28 00 01", "call setAVMPositionData 160 40 1"),
    ("ff ff 00 80 02", "call setAVMPositionData -1 -32768 2"),
])
def test_touch_frames_are_asked_for_by_their_position(bytes_, call, tmp_path):
    lines = body(HEADER + f"0 attach core 0 1\n1000 command 1885 0 0 {bytes_}\n",
                 tmp_path=tmp_path)
    assert lines[1:] == [f"0.001 {call}", f"0.001 expect frame 1885 {bytes_} within 0.25"]


def test_notifications_and_unknown_payloads(tmp_path):
    text = HEADER + "\n".join([
        "0 attach core 0 1",
        "1000 notify core 1900 0 0 01 02 03 04 05 06 07 08 09 0a 0b 0c",
        "2000 notify core 1883 0 0 ?",
        "3000 notify video 2 1",
        "4000 notify common 52 1",
        "5000 notify core 1884 0 0 -",
    ]) + "\n"
    assert body(text, tmp_path=tmp_path)[1:] == [
        "0.001 notify 1900 1 2 3 4 5 6 7 8 9 10 11 12",
        "0.002 notify 1883",
        "0.003 video-notify 2 1",
        "0.004 common-notify 52 1",
        "0.005 notify 1884",
    ]


def test_a_cut_last_line_is_left_out_and_said(tmp_path):
    text = HEADER + "0 attach core 0 1\n1000 notify core 1953 0 0 01\n2000 notify core 19"
    r = convert(text, tmp_path=tmp_path)
    assert r.returncode == 0, r.stderr
    assert "# capture: the last line was cut off" in r.stdout
    assert [l for l in r.stdout.splitlines() if "notify" in l] == ["0.001 notify 1953 1"]


def test_trimming(tmp_path):
    text = HEADER + "\n".join([
        "0 attach core 0 1",
        "1000000 command 1882 0 0 " + climate({0: 0}),
        "2000000 notify core 1953 0 0 00",
        "3000000 command 1882 0 0 " + climate({0: 1}),
        "4000000 notify core 1953 0 0 01",
    ]) + "\n"
    lines = body(text, "--from", "2.5", "--to", "3.5", "--tolerance", "0.1", tmp_path=tmp_path)
    assert lines[1:] == [
        "1.000 set iACStatus 0",
        "2.000 notify 1953 0",
        "3.000 set iDUALStatus 0",
        f"3.000 expect frame 1882 {climate({})} within 0.1",
    ]


@pytest.mark.parametrize("text, message", [
    ("", "not a capture: the first line"),
    ("# acctrl-capture 2\n", "not a capture: the first line"),
    (HEADER, "holds no record"),
    (HEADER + "12 notify\n", "in.capture:2: not a capture line"),
    (HEADER + "x attach core 0 1\n", "in.capture:2: not a capture line"),
    (HEADER + "5 read core 1954 zero\n", "in.capture:2: not a capture line"),
    ("\xff\n", "not ASCII"),
])
def test_bad_captures_are_refused_with_their_line(text, message, tmp_path):
    r = convert(text, tmp_path=tmp_path)
    assert r.returncode == 1 and message in r.stderr and r.stdout == "", (r.stdout, r.stderr)


def test_the_output_is_written_whole(tmp_path):
    (tmp_path / "in.capture").write_text(HEADER + "0 attach core 0 1\n")
    out = tmp_path / "out.scn"
    out.write_text("old\n")
    r = subprocess.run([sys.executable, TOOL, str(tmp_path / "in.capture"), "-o",
                        str(tmp_path / "missing" / "out.scn")], capture_output=True, text=True)
    assert r.returncode == 1 and "cannot write" in r.stderr, r.stderr
    r = subprocess.run([sys.executable, TOOL, str(tmp_path / "in.capture"), "-o", str(out)],
                       capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    assert out.read_text().splitlines()[-1] == "0 replay"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["in.capture", "out.scn"]
