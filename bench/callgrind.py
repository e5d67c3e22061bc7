#!/usr/bin/env python3
"""Instruction counts per event under valgrind --tool=callgrind.

Runs bench_callgrind twice per mode, with N and with 2N events; the driver
zeroes the counters after a warm-up and dumps them after exactly those events.
The difference of the two dumps divided by N is the cost of one event, both
threads together, free of what a window costs whatever it holds (a QML engine
thread shows a constant 1.5 million instructions in every window). For the paths with traces
filtered, it also adds up what the filtered trace statements cost: the inlined
category checks of ACLog.h, QLoggingCategory::defaultCategory() and the
stand-in's ziv_debug_log with its filter.

    callgrind.py BENCH_CALLGRIND OUT_DIR
"""

import json
import os
import re
import subprocess
import sys

# (key, driver mode, events, --single)
RUNS = [
    ("pdc/baseline", "pdc-baseline", 2000, False),
    ("pdc/path_traces_filtered", "pdc", 2000, False),
    ("pdc/path_traces_enabled", "pdc-traced", 2000, False),
    ("pdc/path_via_sim_notify_filtered", "pdc-sim", 2000, False),
    ("pdc_single_wakeup/baseline", "pdc-baseline", 1000, True),
    ("pdc_single_wakeup/path_traces_filtered", "pdc", 1000, True),
    ("pdc_single_wakeup/path_traces_enabled", "pdc-traced", 1000, True),
    ("climate_update/baseline_bare_notify", "climate-baseline", 1000, False),
    ("climate_update/path_traces_filtered", "climate", 1000, False),
    ("climate_update/path_traces_enabled", "climate-traced", 1000, False),
    ("climate_command/baseline_bare_write", "command-baseline", 2000, False),
    ("climate_command/path_traces_filtered", "command", 2000, False),
]

ENTRY = re.compile(r"^\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$")


def self_costs(dump):
    """(cost, 'file:function [object]') per function, exclusive costs."""
    text = subprocess.run(
        ["callgrind_annotate", "--inclusive=no", "--auto=no", "--threshold=100", dump],
        check=True, capture_output=True, text=True).stdout
    out = []
    for line in text.splitlines():
        m = ENTRY.match(line)
        if m and "PROGRAM TOTALS" not in line:
            out.append((int(m.group(1).replace(",", "")), m.group(2)))
    return out


def is_trace_check(entry):
    where = entry.split(" [")[0]
    source, _, function = where.partition(":")
    return (source.endswith("ACLog.h")
            or "QLoggingCategory::defaultCategory" in function
            or function.startswith("ziv_debug_log")
            or "sim::detail::debugWanted" in function)


def summary(dump):
    with open(dump) as f:
        for line in f:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise RuntimeError("no summary in " + dump)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    driver, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("QT_LOGGING_RULES", None)
    results = {}
    for key, mode, events, single in RUNS:
        totals, costs, info = [], [], None
        for n in (events, 2 * events):
            stem = os.path.join(out_dir, "callgrind.%s.%d" % (key.replace("/", "."), n))
            for old in (stem, stem + ".1"):
                if os.path.exists(old):
                    os.remove(old)
            cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + stem, driver, mode,
                   str(n)] + (["--single"] if single else [])
            run = subprocess.run(cmd, env=env, capture_output=True, text=True)
            if run.returncode != 0:
                sys.stderr.write(run.stderr[-2000:])
                sys.exit("callgrind run failed: " + " ".join(cmd))
            os.remove(stem)  # the final dump covers start-up and exit, not the events
            info = dict(kv.split("=") for kv in run.stdout.split())
            totals.append(summary(stem + ".1"))
            costs.append(self_costs(stem + ".1"))
        r = {
            "events": events,
            "ir_per_event": (totals[1] - totals[0]) / events,
            "qt_lines_per_event": int(info["qt_lines"]) / (2 * events),
            "ziv_lines_per_event": int(info["ziv_lines"]) / (2 * events),
        }
        per_function = {}
        for sign, listing in ((-1, costs[0]), (1, costs[1])):
            for c, e in listing:
                per_function[e] = per_function.get(e, 0) + sign * c
        if "filtered" in key:
            checks = sum(c for e, c in per_function.items() if is_trace_check(e))
            r["trace_check_ir_per_event"] = checks / events
            r["trace_check_share"] = checks / (totals[1] - totals[0])
        top = sorted(((c, e) for e, c in per_function.items()), reverse=True)[:40]
        with open(os.path.join(out_dir, "callgrind.%s.top.txt" % key.replace("/", ".")),
                  "w") as f:
            f.write("Ir per event, exclusive, by function\n")
            for c, e in top:
                f.write("%10.1f  %s\n" % (c / events, e))
        results[key] = r
        print("%-45s %9.0f Ir/event" % (key, r["ir_per_event"])
              + ("   filtered trace checks %5.0f Ir (%.1f%%)"
                 % (r["trace_check_ir_per_event"], 100 * r["trace_check_share"])
                 if "trace_check_share" in r else ""))
    with open(os.path.join(out_dir, "callgrind.json"), "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
