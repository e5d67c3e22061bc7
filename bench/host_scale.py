#!/usr/bin/env python3
"""The demo host at scale, as rows of the table in bench/README.md.

- Parse: scenario files of 1 k, 100 k and 1 M lines of the usual mix (vehicle
  events, taps, expectations, screenshots, comments) read by bench_host_parse,
  which loads a file as hmi-host does. Instructions per line under callgrind
  (the difference of N and 2 N lines, divided by N, so that start-up drops
  out), CPU time per line, and the peak memory of reading it above that of a
  one-line file: resident (bench_host_parse resets the kernel's peak before
  it reads, and says how far it rose) and heap (valgrind's massif).
- Ramps: the parser's peak memory for one ramp of 10 steps and for 28 of the
  longest ramps (36,001 steps each: 3600 s in steps of 100 ms), 1.0 million
  steps in all; and hmi-host's resident memory with 20 such ramps pending,
  sent over the control socket.
- Clients: hmi-host under 80,000 PDC frames in 10 s with thirty control
  clients that turn tracing on and never read; its peak resident memory, and
  what it still holds once they are gone, against the same run without them.

Usage: bench/host_scale.py BUILD_DIR [parse|ramps|clients ...]
BUILD_DIR is a build with -DAC_BUILD_BENCH=ON (bin/bench_host_parse,
bin/hmi-host, bin/hmi-ctl). AC_HOST_BENCH_CALLGRIND_LINES sets the sizes
counted under callgrind (default "1000 100000"); AC_HOST_BENCH_SIZES those
timed and measured (default "1000 100000 1000000").
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

MIX = [
    "+0.01 sensor rlm {v}",
    "+0 expect iPDCZoneRLMStatus 3 within 0.5",
    "+0.01 tap climate.driverBlowerUp",
    "# a comment between the lines",
    "+0 expect frame 1882 01 01 05 ...",
    "+0.01 clamp on",
    "+0.01 notify 1900 {v} 2 3 4 5 6",
    "+0 expect signal pdcchange",
    "+0.01 show parking",
    "+0.01 ramp sensor rrm 20 {v} 0.5",
]


def write_scenario(path, lines):
    with open(path, "w") as f:
        for i in range(lines):
            f.write(MIX[i % len(MIX)].format(v=20 + i % 200) + "\n")
    return path


def measure(argv, output=None):
    """CPU seconds and peak resident KiB of one run of argv (its standard
    output appended to the list output, if given)."""
    with tempfile.TemporaryFile() as out:
        p = subprocess.Popen(argv, stdout=out if output is not None else subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
        err = p.stderr.read().decode(errors="replace")
        _, status, usage = os.wait4(p.pid, 0)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            sys.exit("%s failed (%d):\n%s" % (" ".join(argv), status, err[-2000:]))
        if output is not None:
            out.seek(0)
            output.append(out.read().decode())
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def parse_peak_kb(parse, path):
    """CPU seconds of reading path, and how far the resident memory rose above
    what bench_host_parse held before it read (KiB)."""
    said = []
    cpu, _ = measure([parse, path], said)
    m = re.search(r"peak resident above the start: (\d+) KiB", said[0])
    if not m:
        sys.exit("bench_host_parse did not say its peak (is /proc/self/clear_refs writable?)")
    return cpu, int(m.group(1))


def massif_peak_kb(argv, tmp):
    """The peak heap of one run of argv under massif, with malloc's overhead (KiB)."""
    out = os.path.join(tmp, "massif.out")
    subprocess.run(["valgrind", "--tool=massif", "--massif-out-file=" + out] + argv,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        text = f.read()
    return max(int(a) + int(b) for a, b in
               re.findall(r"mem_heap_B=(\d+)\nmem_heap_extra_B=(\d+)", text)) // 1024


def callgrind_instructions(argv, tmp):
    out = os.path.join(tmp, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + argv,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("no totals in " + out)


def bench_parse(build, tmp, rows):
    parse = os.path.join(build, "bin", "bench_host_parse")
    one = write_scenario(os.path.join(tmp, "one.scn"), 1)
    _, base_kb = parse_peak_kb(parse, one)
    base_heap_kb = massif_peak_kb([parse, one], tmp)
    sizes = [int(s) for s in os.environ.get("AC_HOST_BENCH_SIZES", "1000 100000 1000000").split()]
    counted = [int(s) for s in
               os.environ.get("AC_HOST_BENCH_CALLGRIND_LINES", "1000 100000").split()]
    for n in sorted(set(sizes) | set(counted)):
        path = write_scenario(os.path.join(tmp, "parse-%d.scn" % n), n)
        size = os.path.getsize(path)
        if n in sizes:
            cpu, kb = parse_peak_kb(parse, path)
            rows.append(("parse %s lines (%s): CPU per line" % (f"{n:,}", mib(size)),
                         "%.2f us" % (cpu / n * 1e6)))
            rows.append(("parse %s lines: peak resident memory above a one-line file" %
                         f"{n:,}", "%s (%.1f x the file)" % (mib((kb - base_kb) * 1024),
                                                             (kb - base_kb) * 1024 / size)))
            heap_kb = massif_peak_kb([parse, path], tmp) - base_heap_kb
            rows.append(("parse %s lines: peak heap above a one-line file (massif)" % f"{n:,}",
                         "%s (%.1f x the file)" % (mib(heap_kb * 1024), heap_kb * 1024 / size)))
        if n in counted:
            twice = write_scenario(os.path.join(tmp, "parse-%d-2.scn" % n), 2 * n)
            per = (callgrind_instructions([parse, twice], tmp) -
                   callgrind_instructions([parse, path], tmp)) / n
            rows.append(("parse: instructions per line (callgrind, %s against %s lines)" %
                         (f"{2 * n:,}", f"{n:,}"), f"{per:,.0f} Ir"))


def mib(nbytes):
    return "%.1f MiB" % (nbytes / 1048576.0) if nbytes >= 1048576 else "%.0f KiB" % (nbytes / 1024.0)


def start_host(build, tmp, scenario, extra=()):
    ctl = os.path.join(tmp, "ctl-%d" % time.monotonic_ns())
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_QUICK_BACKEND="software")
    env.pop("QT_LOGGING_RULES", None)
    p = subprocess.Popen([os.path.join(build, "bin", "hmi-host"), "--offscreen", "--control", ctl,
                          "--scenario", scenario] + list(extra),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    for _ in range(200):
        if os.path.exists(ctl):
            return p, ctl
        time.sleep(0.05)
    p.kill()
    sys.exit("hmi-host did not open its control socket")


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def connect(ctl):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(ctl)
    return s


def ask(ctl, line):
    """Sends one line over a reading client and returns the answer's status line."""
    s = connect(ctl)
    s.sendall(line.encode() + b"\n")
    data = b""
    while not re.search(rb"^(ok|error).*\n", data, re.M):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    s.close()
    return data.decode(errors="replace").strip().splitlines()[-1:]


def stop_host(p):
    p.send_signal(signal.SIGTERM)
    _, status, usage = os.wait4(p.pid, 0)
    return usage.ru_maxrss


def bench_ramps(build, tmp, rows):
    parse = os.path.join(build, "bin", "bench_host_parse")
    one = write_scenario(os.path.join(tmp, "one.scn"), 1)
    _, base_kb = parse_peak_kb(parse, one)
    cases = [("one ramp of 10 steps", ["0 ramp sensor rlm 20 30 1"]),
             ("28 ramps of 36,001 steps (1.0 M steps)", ["0 ramp notify 0 65535 3600"] * 28)]
    for name, lines in cases:
        path = os.path.join(tmp, "ramp.scn")
        with open(path, "w") as f:
            f.write("\n".join(lines) + "\n")
        _, kb = parse_peak_kb(parse, path)
        rows.append(("parse %s: peak resident memory above a one-line file" % name,
                     mib((kb - base_kb) * 1024)))
    idle = os.path.join(tmp, "idle.scn")
    with open(idle, "w") as f:
        f.write("0 clamp on\n")
    for name, ramp, count in (("20 pending ramps of 10 steps", "ramp sensor rlm 20 30 3600", 20),
                              ("20 pending ramps of 36,001 steps",
                               "ramp notify 0 65535 3600", 20)):
        p, ctl = start_host(build, tmp, idle)
        time.sleep(2)
        before = resident_kb(p.pid)
        clients = []
        for _ in range(count):
            s = connect(ctl)
            s.sendall(ramp.encode() + b"\n")
            clients.append(s)
        time.sleep(3)
        after = resident_kb(p.pid)
        for s in clients:
            s.close()
        stop_host(p)
        rows.append(("hmi-host with %s over the control socket: resident memory before / with"
                     % name, "%s / %s" % (mib(before * 1024), mib(after * 1024))))


def bench_clients(build, tmp, rows):
    # Eight 63-byte PDC frames every millisecond for 10 s: each is a trace line
    # of about 230 bytes for every tracing client, 18 MiB in all for each.
    frame = " ".join(str(b) for b in range(63))
    load = os.path.join(tmp, "load.scn")
    with open(load, "w") as f:
        for i in range(10000):
            f.write("+0.001 notify 1900 %s\n" % frame)
            f.writelines("+0 notify 1900 %s\n" % frame for _ in range(7))
    for clients in (0, 30):
        p, ctl = start_host(build, tmp, load)
        held = []
        for _ in range(clients):
            s = connect(ctl)
            s.sendall(b"trace on\n")
            held.append(s)
        time.sleep(25)
        loaded = resident_kb(p.pid)
        for s in held:
            s.close()
        time.sleep(2)
        left = resident_kb(p.pid)
        peak = stop_host(p)
        rows.append(("hmi-host, 80,000 PDC frames in 10 s, %d tracing clients that never read: "
                     "peak / with them / after they left" % clients,
                     "%s / %s / %s" % (mib(peak * 1024), mib(loaded * 1024), mib(left * 1024))))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    parts = sys.argv[2:] or ["parse", "ramps", "clients"]
    rows = []
    with tempfile.TemporaryDirectory(prefix="host-scale-") as tmp:
        for part in parts:
            {"parse": bench_parse, "ramps": bench_ramps, "clients": bench_clients}[part](
                build, tmp, rows)
    print("| figure | value |\n|---|---|")
    for name, value in rows:
        print("| %s | %s |" % (name, value))


if __name__ == "__main__":
    main()
