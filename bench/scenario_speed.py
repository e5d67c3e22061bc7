#!/usr/bin/env python3
"""How fast the shipped scenarios run under virtual time against real time:
each is played by the demo host offscreen, once on each clock, in one run,
pinned to one core; scenario-seconds per wall-second for each and for the four
together; and a scenario whose last line is at 10^6 s on the virtual clock.

Usage: bench/scenario_speed.py BUILD_DIR [--core N] [--json FILE]
       (BUILD_DIR/bin/hmi-host and lib/libacCtrl.so, a normal build)
"""
import argparse
import json
import os
import re
import resource
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENARIOS = ["climate-session", "parking-approach", "reverse-camera", "tour"]
FINISHED = re.compile(r"^scenario .* finished after ([0-9.]+) s$", re.M)


def play(host, scenario, core, virtual):
    command = ["taskset", "-c", str(core), host, "--offscreen", "--scenario", scenario]
    if virtual:
        command.append("--virtual-time")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("QT_LOGGING_RULES", None)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=600)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(command), done.returncode, done.stderr))
    m = FINISHED.search(done.stdout)
    if not m:
        sys.exit("%s said no end:\n%s" % (" ".join(command), done.stdout))
    return float(m.group(1)), wall, cpu


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build")
    p.add_argument("--core", type=int, default=os.cpu_count() - 1)
    p.add_argument("--json")
    a = p.parse_args()
    host = os.path.join(a.build, "bin", "hmi-host")
    rows = []
    for name in SCENARIOS:
        path = os.path.join(ROOT, "host", "scenarios", name + ".scn")
        length, real, real_cpu = play(host, path, a.core, False)
        vlength, virtual, virtual_cpu = play(host, path, a.core, True)
        rows.append({"scenario": name, "seconds": length, "virtual_seconds": vlength,
                     "real_wall": real, "virtual_wall": virtual, "real_cpu": real_cpu,
                     "virtual_cpu": virtual_cpu})
    total = {"scenario": "all four"}
    for key in rows[0]:
        if key != "scenario":
            total[key] = sum(r[key] for r in rows)
    # On a core that other work shares, wall time says more about the others;
    # the process's CPU time is what one free core would take.
    print("| scenario | scenario s | real clock: wall s | virtual clock: wall s / CPU s "
          "| scenario-s per wall-s, real | per wall-s, virtual | per CPU-s, virtual |")
    print("|---|---|---|---|---|---|---|")
    for r in rows + [total]:
        print("| %s | %.3f | %.2f | %.3f / %.3f | %.2f | %.1f | %.1f |" % (
            r["scenario"], r["seconds"], r["real_wall"], r["virtual_wall"], r["virtual_cpu"],
            r["seconds"] / r["real_wall"], r["virtual_seconds"] / r["virtual_wall"],
            r["virtual_seconds"] / r["virtual_cpu"]))
    # An idle stretch on the virtual clock is one jump to the next deadline:
    # a line a million seconds in costs what start-up costs.
    with tempfile.TemporaryDirectory() as tmp:
        idle = os.path.join(tmp, "idle.scn")
        with open(idle, "w") as f:
            f.write("0 expect screen climate\n1000000 expect screen climate\n")
        ilength, iwall, icpu = play(host, idle, a.core, True)
    print()
    print("| idle scenario | scenario s | virtual clock: wall s / CPU s | scenario-s per wall-s |")
    print("|---|---|---|---|")
    print("| one line at 10^6 s | %.3f | %.3f / %.3f | %.0f |" % (ilength, iwall, icpu,
                                                                  ilength / iwall))
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"core": a.core, "rows": rows, "total": total,
                       "idle": {"seconds": ilength, "wall": iwall, "cpu": icpu}}, f, indent=1)


if __name__ == "__main__":
    main()
