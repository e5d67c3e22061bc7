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

The rows marked "captured" run the same mode with libacctrl-capture.so
preloaded and recording (found beside the driver, in ../lib), with rings large
enough that no record is dropped. Their figure is the HMI's threads: the
capture's writer thread (its entry's inclusive cost) is reported apart, and so
is what the capture adds on the thread of the service's callback (its wrapper's
inclusive cost less the plug-in's acCallback inside it).

    callgrind.py BENCH_CALLGRIND OUT_DIR
"""

import glob

import json
import os
import re
import subprocess
import sys

# (key, driver mode, events, --single[, captured])
RUNS = [
    ("pdc/baseline", "pdc-baseline", 2000, False),
    ("pdc/path_traces_filtered", "pdc", 2000, False),
    ("pdc/path_traces_enabled", "pdc-traced", 2000, False),
    ("pdc/path_via_sim_notify_filtered", "pdc-sim", 2000, False, False),
    ("pdc/path_via_sim_notify_captured", "pdc-sim", 2000, False, True),
    ("pdc_single_wakeup/path_via_sim_notify_filtered", "pdc-sim", 1000, True, False),
    ("pdc_single_wakeup/path_via_sim_notify_captured", "pdc-sim", 1000, True, True),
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


def inclusive(dump, pattern):
    """The inclusive cost of the functions whose name matches pattern."""
    text = subprocess.run(
        ["callgrind_annotate", "--inclusive=yes", "--auto=no", "--threshold=100", dump],
        check=True, capture_output=True, text=True).stdout
    total = 0
    for line in text.splitlines():
        m = ENTRY.match(line)
        if m and re.search(pattern, m.group(2).split(" [")[0]):
            total += int(m.group(1).replace(",", ""))
    return total


# The capture's writer thread, its wrapper of the core RPC callback, and the
# plug-in's callback inside the wrapper.
WRITER = r"writerMain\(void\*\)"
WRAPPER = r"\(anonymous namespace\)::notified\(unsigned char, unsigned char, unsigned short"
PLUGIN_CALLBACK = r":acCallback$"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    driver, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    env.pop("QT_LOGGING_RULES", None)
    capture = os.path.normpath(os.path.join(os.path.dirname(driver), "..", "lib",
                                            "libacctrl-capture.so"))
    results = {}
    for key, mode, events, single, *more in RUNS:
        captured = bool(more and more[0])
        if captured and not os.path.exists(capture):
            print("%-45s skipped: no %s" % (key, capture))
            continue
        totals, costs, info = [], [], None
        parts = {"writer": [], "capture_on_callback": [], "plugin_callback": []}
        for n in (events, 2 * events):
            stem = os.path.join(out_dir, "callgrind.%s.%d" % (key.replace("/", "."), n))
            for old in glob.glob(glob.escape(stem) + "*"):
                os.remove(old)
            run_env = dict(env)
            cmd = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + stem]
            if captured:
                run_env["LD_PRELOAD"] = capture
                run_env["ACCTRL_CAPTURE"] = stem + ".capture"
                run_env["ACCTRL_CAPTURE_RING"] = str(4 * n)
            cmd += [driver, mode, str(n)] + (["--single"] if single else [])
            run = subprocess.run(cmd, env=run_env, capture_output=True, text=True)
            if run.returncode != 0:
                sys.stderr.write(run.stderr[-2000:])
                sys.exit("callgrind run failed: " + " ".join(cmd))
            info = dict(kv.split("=") for kv in run.stdout.split())
            os.remove(stem)  # the final dump covers start-up and exit, not the events
            dump = stem + ".1"
            writer = 0
            if captured:
                writer = inclusive(dump, WRITER)
                parts["writer"].append(writer)
                plugin = inclusive(dump, PLUGIN_CALLBACK)
                parts["plugin_callback"].append(plugin)
                parts["capture_on_callback"].append(inclusive(dump, WRAPPER) - plugin)
            # The HMI's threads: all but the capture's own writer.
            totals.append(summary(dump) - writer)
            costs.append(self_costs(dump))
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
        if captured:
            for part, v in parts.items():
                r[part + "_ir_per_event"] = (v[1] - v[0]) / events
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
