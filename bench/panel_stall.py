#!/usr/bin/env python3
"""The browser panel under a display that keeps changing, as rows of the
table in bench/README.md.

hmi-host --panel runs offscreen on the climate screen while ramps move both
temperatures up and down in steps of 0.1 s, so that the display changes all
the time. Three runs of SECONDS each (default 60):

- none: no panel client;
- reading: one client that reads everything; how many pictures a second it
  gets;
- stalled: one client that opens the channel and never reads again.

For each: hmi-host's resident memory after the first 5 s and at the end, and
its CPU seconds. Flat memory with the stalled client is the point: the host
sends live data only while little of it is unread, so nothing queues.

Usage: bench/panel_stall.py BUILD_DIR [SECONDS [none|reading|stalled ...]]
"""
import base64
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def control(path, line):
    s = socket.socket(socket.AF_UNIX)
    s.connect(path)
    s.sendall(line.encode() + b"\n")
    data = b""
    while not re.search(rb"(^|\n)(ok|error: [^\n]*)\n", data):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    s.close()
    return data.decode()


def open_channel(port):
    """A WebSocket handshake on loopback; returns the socket after 101."""
    s = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
               f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
               "Sec-WebSocket-Version: 13\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += s.recv(1)
    if b" 101 " not in head.split(b"\r\n")[0]:
        raise RuntimeError(head.decode(errors="replace"))
    return s


def read_frames(s, until):
    """Reads frames until the time until; returns the count of binary ones."""
    buf = b""
    pictures = 0
    s.settimeout(0.2)
    while time.monotonic() < until:
        try:
            chunk = s.recv(1 << 20)
        except socket.timeout:
            continue
        if not chunk:
            break
        buf += chunk
        while len(buf) >= 2:
            n = buf[1] & 0x7F
            at = 2
            if n == 126:
                if len(buf) < 4:
                    break
                n, at = int.from_bytes(buf[2:4], "big"), 4
            elif n == 127:
                if len(buf) < 10:
                    break
                n, at = int.from_bytes(buf[2:10], "big"), 10
            if len(buf) < at + n:
                break
            if buf[0] & 0x0F == 2:
                pictures += 1
            buf = buf[at + n:]
    return pictures


def run(build, seconds, client):
    work = tempfile.mkdtemp(prefix="panel-bench-")
    os.chmod(work, 0o700)
    sock = os.path.join(work, "ctl")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work)
    host = subprocess.Popen([os.path.join(build, "bin", "hmi-host"), "--offscreen", "--control",
                             sock, "--panel", "127.0.0.1:0"], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    port = None
    while port is None:
        line = host.stdout.readline()
        m = re.search(r"channel port (\d+)", line)
        if m:
            port = int(m.group(1))
        elif not line:
            raise RuntimeError("hmi-host ended")
    while not os.path.exists(sock):
        time.sleep(0.05)
    control(sock, "show climate")
    ws = open_channel(port) if client else None
    start = time.monotonic()
    pictures = 0
    rss_early = None
    ramp_at = start
    ramp_up = False
    while time.monotonic() - start < seconds:
        now = time.monotonic()
        # Both temperatures up and down in steps of 0.1 s, for the whole run.
        if now >= ramp_at:
            ramp_up = not ramp_up
            a, b = (32, 82) if ramp_up else (82, 32)
            ramp(sock, a, b)
            ramp_at = now + 5
        until = min(start + seconds, now + 1)
        if client == "reading":
            pictures += read_frames(ws, until)
        else:
            time.sleep(max(0, until - time.monotonic()))
        if rss_early is None and time.monotonic() - start >= 5:
            rss_early = rss_kib(host.pid)
    rss_end = rss_kib(host.pid)
    cpu = cpu_seconds(host.pid)
    control(sock, "quit")
    host.wait(timeout=30)
    if ws:
        ws.close()
    return {"client": client or "none", "rss_5s": rss_early, "rss_end": rss_end,
            "cpu": cpu, "pictures_per_s": pictures / seconds if client == "reading" else None}


def ramp(sock, a, b):
    # A ramp is answered when its last step ran: sent from a thread of its own.
    for item in ("drivertemp", "passengertemp"):
        threading.Thread(target=control, args=(sock, f"ramp climate {item} {a} {b} 5"),
                         daemon=True).start()


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    print("| client | resident after 5 s | resident at the end | host CPU s | pictures/s |")
    print("|---|---|---|---|---|")
    kinds = sys.argv[3:] or ["none", "reading", "stalled"]
    for kind in kinds:
        r = run(build, seconds, None if kind == "none" else kind)
        pps = "" if r["pictures_per_s"] is None else f"{r['pictures_per_s']:.1f}"
        print(f"| {r['client']} | {r['rss_5s'] / 1024:.1f} MiB | {r['rss_end'] / 1024:.1f} MiB "
              f"| {r['cpu']:.1f} | {pps} |", flush=True)


if __name__ == "__main__":
    main()
