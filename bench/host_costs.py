#!/usr/bin/env python3
"""What a scenario costs in hmi-host besides what it plays, side by side in one
run: the host's start-up against a bare Qt Quick process loading one QML file
offscreen (qmltestrunner on a one-function TestCase), each shipped scenario on
the virtual clock with and without screenshots, one screenshot, and the
plug-in's CreateAppControl until idle against its floor (bench_create).

Instructions are counted under callgrind (whole process, every thread; they
repeat whatever else the machine does). CPU time is the child's user + system
time from wait4, the median of interleaved runs; on a shared machine it says
more than wall time, which is given for reference.

Usage: bench/host_costs.py BUILD_DIR [--runs N] [--json FILE] [--no-callgrind]
       (a Release build with -DAC_BUILD_BENCH=ON and the host:
        BUILD_DIR/bin/hmi-host, bin/bench_create)
"""
import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENARIOS = ["climate-session", "parking-approach", "reverse-camera", "tour"]
FINISHED = re.compile(r"^scenario .* finished after ([0-9.]+) s$", re.M)
SHOTS = 10
BARE_QML = """import QtQuick 2.15
import QtTest 1.2

TestCase {
    name: "Bare"
    function test_one() { compare(1 + 1, 2) }
}
"""


def environment():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    env.pop("QT_LOGGING_RULES", None)
    env.pop("QML_DISABLE_DISK_CACHE", None)
    return env


def timed(command, cwd):
    """(wall s, stdout) of one run; run_many takes its CPU time."""
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=environment(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    out, err = proc.communicate(timeout=600)
    wall = time.monotonic() - start
    if proc.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(command), proc.returncode, err[-3000:]))
    return wall, out


def run_many(commands, runs, cwd):
    """Interleaved runs of each named command: {name: ([wall], [cpu], stdout)}; a
    run's CPU time is the growth of RUSAGE_CHILDREN over it (one child at a time)."""
    results = {name: ([], [], "") for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            wall, out = timed(command, cwd)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
            walls, cpus, _ = results[name]
            walls.append(wall)
            cpus.append(cpu)
            results[name] = (walls, cpus, out)
    return results


def instructions(command, cwd, out_dir, stem):
    """Instructions of the whole process, every thread, under callgrind."""
    out = os.path.join(out_dir, "callgrind.%s" % stem)
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command,
                         cwd=cwd, env=environment(), capture_output=True, text=True, timeout=1800)
    if run.returncode != 0:
        sys.exit("callgrind run failed: %s\n%s" % (" ".join(command), run.stderr[-3000:]))
    return summary(out)


def summary(dump):
    with open(dump) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise RuntimeError("no summary in " + dump)


def create_to_idle(build, out_dir):
    """bench_create's window, zeroed just before and dumped just after."""
    driver = os.path.join(build, "bin", "bench_create")
    result = {}
    for mode in ("create", "floor"):
        out = os.path.join(out_dir, "callgrind.create.%s" % mode)
        for old in (out, out + ".1"):
            if os.path.exists(old):
                os.remove(old)
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                              driver, mode], env=environment(), capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("bench_create %s failed:\n%s" % (mode, run.stderr[-3000:]))
        result[mode] = summary(out + ".1")
    return result


def length_of(out):
    m = FINISHED.search(out)
    if not m:
        sys.exit("the host said no end:\n" + out)
    return float(m.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--json")
    p.add_argument("--no-callgrind", action="store_true")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    host = os.path.join(build, "bin", "hmi-host")
    runner = shutil.which("qmltestrunner", path="/usr/lib/qt5/bin:" + os.environ["PATH"])
    if runner is None:
        sys.exit("no qmltestrunner (Debian: qtdeclarative5-dev-tools)")
    work = tempfile.mkdtemp(prefix="host-costs-")
    out_dir = os.path.join(work, "callgrind")
    os.makedirs(out_dir)
    with open(os.path.join(work, "empty.scn"), "w"):
        pass
    with open(os.path.join(work, "tst_bare.qml"), "w") as f:
        f.write(BARE_QML)
    # Ten screenshots of the window, each after a change of screen; the same
    # lines without --screenshot-dir skip the pictures and keep the rest.
    with open(os.path.join(work, "shots.scn"), "w") as f:
        for i in range(SHOTS):
            f.write("%.1f show %s\n" % (0.2 * i, "parking" if i % 2 else "climate"))
            f.write("%.1f screenshot s%d\n" % (0.2 * i + 0.1, i))
    shots_dir = os.path.join(work, "shots")

    vt = ["--offscreen", "--virtual-time"]
    commands = {
        "bare": [runner, "-platform", "offscreen", "-input", "tst_bare.qml"],
        "host": [host] + vt + ["--scenario", "empty.scn"],
        "shots": [host] + vt + ["--scenario", "shots.scn", "--screenshot-dir", shots_dir],
        "noshots": [host] + vt + ["--scenario", "shots.scn"],
    }
    for name in SCENARIOS:
        scn = os.path.join(ROOT, "host", "scenarios", name + ".scn")
        commands[name] = [host] + vt + ["--scenario", scn]
        commands[name + "+shots"] = [host] + vt + ["--scenario", scn, "--screenshot-dir",
                                                  os.path.join(work, "shots-" + name)]
    # The bare process keeps its QML disk cache (as it runs by default): one
    # run first fills it.
    run_many({"bare": commands["bare"]}, 1, work)
    timing = run_many(commands, a.runs, work)
    med = {k: (statistics.median(v[0]), statistics.median(v[1])) for k, v in timing.items()}
    sizes = [os.path.getsize(os.path.join(shots_dir, "s%d.png" % i)) for i in range(SHOTS)]

    result = {"runs": a.runs, "cpu": {k: v[1] for k, v in med.items()},
              "wall": {k: v[0] for k, v in med.items()},
              "png_bytes": statistics.median(sizes), "scenarios": {}}
    for name in SCENARIOS:
        result["scenarios"][name] = {"seconds": length_of(timing[name][2]),
                                     "cpu": med[name][1], "cpu_shots": med[name + "+shots"][1]}
    if not a.no_callgrind:
        result["ir"] = {k: instructions(commands[k], work, out_dir, k) for k in ("bare", "host")}
        result["create"] = create_to_idle(build, out_dir)
    print_table(result)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(result, f, indent=1)
    shutil.rmtree(work)


def print_table(r):
    cpu, ir = r["cpu"], r.get("ir")
    rows = ["| figure | baseline | host | ratio | target | met |", "|---|---|---|---|---|---|"]

    def row(figure, base, value, ratio="", target="", met=""):
        rows.append("| %s | %s | %s | %s | %s | %s |" % (figure, base, value, ratio, target, met))

    if ir:
        q = ir["host"] / ir["bare"]
        row("start-up, empty scenario on the virtual clock: instructions (callgrind); baseline: "
            "qmltestrunner, one TestCase", "%.1f M Ir" % (ir["bare"] / 1e6),
            "%.1f M Ir" % (ir["host"] / 1e6), "%.2f" % q, "<= 1.5", "yes" if q <= 1.5 else "no")
    q = cpu["host"] / cpu["bare"]
    row("start-up, empty scenario: CPU (median of %d)" % r["runs"], "%.0f ms" % (cpu["bare"] * 1e3),
        "%.0f ms" % (cpu["host"] * 1e3), "%.2f" % q, "<= 1.5", "yes" if q <= 1.5 else "no")
    row("start-up, empty scenario: wall (reference)", "%.0f ms" % (r["wall"]["bare"] * 1e3),
        "%.0f ms" % (r["wall"]["host"] * 1e3), "", "", "")
    total_s = total_cpu = total_shots = 0.0
    for name, s in r["scenarios"].items():
        total_s += s["seconds"]
        total_cpu += s["cpu"]
        total_shots += s["cpu_shots"]
        v = s["seconds"] / s["cpu"]
        row("%s (%.1f s): scenario-seconds per CPU-second, virtual clock, without / with "
            "screenshots" % (name, s["seconds"]), "",
            "%.0f / %.0f" % (v, s["seconds"] / s["cpu_shots"]), "", ">= 100 without",
            "yes" if v >= 100 else "no")
    v = total_s / total_cpu
    row("all four: scenario-seconds per CPU-second, without / with screenshots", "",
        "%.0f / %.0f" % (v, total_s / total_shots), "", ">= 100 without", "yes" if v >= 100 else "no")
    # CPU only: under callgrind the screenshot's wait for the next frame runs
    # for a quarter second of a much slower process and draws frames of its
    # own, which a native run does not.
    per_shot = (cpu["shots"] - cpu["noshots"]) / SHOTS
    row("one screenshot of the 1280x800 window: CPU (%d shots less the same run without)" % SHOTS,
        "", "%.1f ms" % (per_shot * 1e3), "", "", "")
    row("its PNG file (median)", "", "%.0f KiB" % (r["png_bytes"] / 1024), "", "", "")
    if "create" in r:
        c = r["create"]
        q = c["create"] / c["floor"]
        row("plug-in: CreateAppControl until idle, instructions (callgrind); floor: the same Qt "
            "objects, timers, connections and context property", "%.0f k Ir" % (c["floor"] / 1e3),
            "%.0f k Ir" % (c["create"] / 1e3), "%.2f" % q, "<= 2", "yes" if q <= 2 else "no")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
