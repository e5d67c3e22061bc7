#!/usr/bin/env python3
"""Builds the table of bench/README.md from the results of one bench/run.sh.

    report.py RESULTS_DIR      (paths.json, startup.json, callgrind.json)

Timing figures are medians over the repetitions of paired blocks (baseline and
path back to back); their ratio is the median of the per-block ratios.
Instruction counts come from callgrind. Every ratio is path / baseline.
"""

import json
import os
import sys


def load(path):
    with open(path) as f:
        return json.load(f)


def medians(paths):
    """run_name -> counters of the median aggregate (or of the single run)."""
    out = {}
    for b in paths["benchmarks"]:
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        out[name] = b
    return out


def find(runs, prefix):
    for name, b in runs.items():
        if name.startswith(prefix):
            return b
    raise KeyError(prefix)


def fmt(v, unit=""):
    if v is None:
        return "n/a"
    if abs(v) >= 100:
        s = "{:,.0f}".format(v)
    elif abs(v) >= 10:
        s = "{:.1f}".format(v)
    else:
        s = "{:.2f}".format(v)
    return s + (" " + unit if unit else "")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    d = sys.argv[1]
    paths = load(os.path.join(d, "paths.json"))
    runs = medians(paths)
    start = load(os.path.join(d, "startup.json"))
    cg = load(os.path.join(d, "callgrind.json"))
    ctx = paths.get("context", {})

    rows = []

    def row(what, base, path, unit, target="", limit=None, ratio=None):
        if ratio is None and base not in (None, 0) and path is not None:
            ratio = path / base
        met = ""
        if limit is not None and ratio is not None:
            met = "yes" if ratio <= limit else "**no**"
        rows.append("| %s | %s | %s | %s | %s | %s |" % (
            what, fmt(base, unit), fmt(path, unit), fmt(ratio) if ratio is not None else "",
            target, met))

    def timing(what, bench, field, unit, target="", limit=None, scale=1.0, ratio="cpu_ratio"):
        b = find(runs, bench)
        row(what, b["baseline_" + field] * scale, b["path_" + field] * scale, unit, target,
            limit, b[ratio])

    ir = lambda k: cg[k]["ir_per_event"]

    rows.append("| **PDC front frame, worker thread to the controller's last signal** | | | | | |")
    row("instructions per event, queued batch (callgrind), traces filtered",
        ir("pdc/baseline"), ir("pdc/path_traces_filtered"), "Ir", "<= 2", 2.0)
    row("instructions per event, one wake-up each (callgrind), traces filtered",
        ir("pdc_single_wakeup/baseline"), ir("pdc_single_wakeup/path_traces_filtered"), "Ir",
        "<= 2", 2.0)
    row("instructions per event, queued batch (callgrind), traces filtered, "
        "through the stand-in's sim::notifyCoreRpc",
        ir("pdc/baseline"), ir("pdc/path_via_sim_notify_filtered"), "Ir")
    row("instructions per event, queued batch (callgrind), traces enabled",
        ir("pdc/baseline"), ir("pdc/path_traces_enabled"), "Ir", "may cost more")
    # The capture library recording, through the stand-in's callback: what it
    # adds on the service's thread, beside the plug-in's own callback there and
    # beside the whole path one wake-up each, as frames come in a car.
    if "pdc_single_wakeup/path_via_sim_notify_captured" in cg:
        c = cg["pdc_single_wakeup/path_via_sim_notify_captured"]
        row("libacctrl-capture.so recording: its instructions on the callback thread per frame; "
            "baseline: the plug-in's acCallback on that thread",
            c["plugin_callback_ir_per_event"], c["capture_on_callback_ir_per_event"], "Ir")
        row("the same beside the path one wake-up each through sim::notifyCoreRpc, without the "
            "capture (ratio: capture / path)",
            ir("pdc_single_wakeup/path_via_sim_notify_filtered"),
            c["capture_on_callback_ir_per_event"], "Ir", "<= 0.05", 0.05)
        row("the capture's writer thread per frame (formatting and writing, apart from the HMI)",
            None, c["writer_ir_per_event"], "Ir")
    timing("CPU per event, queued batch, traces filtered", "pdc/traces_filtered/cost_per_event",
           "cpu_ns_per_event", "ns", "<= 2", 2.0)
    timing("CPU per event, queued batch, traces enabled", "pdc/traces_enabled/cost_per_event",
           "cpu_ns_per_event", "ns", "may cost more")
    b = find(runs, "pdc/traces_filtered/latency")
    row("CPU per event, one wake-up each, traces filtered", b["baseline_cpu_ns_per_event"],
        b["path_cpu_ns_per_event"], "ns", "<= 2", 2.0)
    for traces in ("filtered", "enabled"):
        b = find(runs, "pdc/traces_%s/throughput" % traces)
        row("throughput, worker back to back, traces %s (ratio: time per event)" % traces,
            b["baseline_events_per_s"] / 1e3, b["path_events_per_s"] / 1e3, "k events/s",
            ratio=b["wall_ratio"])
    for q in ("p50", "p99"):
        for traces in ("filtered", "enabled"):
            timing("latency %s, one event at a time, traces %s" % (q, traces),
                   "pdc/traces_%s/latency" % traces, q + "_ns", "us", scale=1e-3,
                   ratio=q + "_ratio")
    # Per delivered frame: in a queued batch the frames share one delivery.
    f = cg["pdc_single_wakeup/path_traces_filtered"]
    rows.append("| filtered trace statements, share of the path, one wake-up each (callgrind) | | %s | %s | < 10%% | %s |"
                % (fmt(f["trace_check_ir_per_event"], "Ir"),
                   "{:.1f}%".format(100 * f["trace_check_share"]),
                   "yes" if f["trace_check_share"] < 0.10 else "**no**"))
    t = cg["pdc_single_wakeup/path_traces_enabled"]
    rows.append("| trace lines per frame when enabled, one wake-up each | | %s Qt + %s ziv_debug_log | | | |"
                % (fmt(t["qt_lines_per_event"]), fmt(t["ziv_lines_per_event"])))

    rows.append("| **Climate status read through the controller into ten QML bindings** | | | | | |")
    row("instructions per update (callgrind), traces filtered",
        ir("climate_update/baseline_bare_notify"), ir("climate_update/path_traces_filtered"),
        "Ir", "<= 1.5", 1.5)
    row("instructions per update (callgrind), traces enabled",
        ir("climate_update/baseline_bare_notify"), ir("climate_update/path_traces_enabled"),
        "Ir")
    timing("CPU per update, traces filtered", "climate_update/traces_filtered",
           "cpu_ns_per_update", "ns", "<= 1.5", 1.5)
    timing("CPU per update, traces enabled", "climate_update/traces_enabled",
           "cpu_ns_per_update", "ns")
    f = cg["climate_update/path_traces_filtered"]
    rows.append("| filtered trace statements, share of the update (callgrind) | | %s | %s | | |"
                % (fmt(f["trace_check_ir_per_event"], "Ir"),
                   "{:.1f}%".format(100 * f["trace_check_share"])))

    rows.append("| **Climate command, QML property write to the frame handed to the simulator** | | | | | |")
    row("instructions per write (callgrind), traces filtered; baseline: bare QML write",
        ir("climate_command/baseline_bare_write"), ir("climate_command/path_traces_filtered"),
        "Ir")
    timing("CPU per write, traces filtered; baseline: bare QML write",
           "climate_command/traces_filtered", "cpu_ns_per_write", "ns")
    f = cg["climate_command/path_traces_filtered"]
    rows.append("| filtered trace statements, share of the command (callgrind) | | %s | %s | | |"
                % (fmt(f["trace_check_ir_per_event"], "Ir"),
                   "{:.1f}%".format(100 * f["trace_check_share"])))

    s = lambda k: start["figures"][k]["median"]
    rows.append("| **Start-up in a host with Qt Quick loaded (median of %d processes)** | | | | | |"
                % start["runs"])
    cpu_total = s("plugin_total_cpu_us") / 1e3
    rows.append("| CPU, loading libacCtrl.so by path + CreateAppControl until the host callback "
                "| Qt's QML context creation: %s | %s | | < 2 ms | %s |"
                % (fmt(s("qml_context_cpu_us"), "us"), fmt(cpu_total, "ms"),
                   "yes" if cpu_total < 2 else "**no**"))
    rows.append("| of which loading / CreateAppControl (CPU) | | %s / %s | | | |"
                % (fmt(s("plugin_load_cpu_us"), "us"), fmt(s("create_cpu_us"), "us")))
    rows.append("| wall time, loading + CreateAppControl | | %s | | | |"
                % fmt((s("plugin_load_wall_us") + s("create_wall_us")) / 1e3, "ms"))
    rss = s("plugin_total_rss_kib")
    rows.append("| resident memory added by loading the plug-in and creating the controller "
                "| | %s | | < 1 MiB | %s |" % (fmt(rss, "KiB"), "yes" if rss < 1024 else "**no**"))
    rows.append("| of which loading / creating; private (not shared) part; the library's own pages "
                "| | %s / %s; %s; %s | | | |"
                % (fmt(s("plugin_load_rss_kib"), "KiB"), fmt(s("create_rss_kib"), "KiB"),
                   fmt(s("plugin_total_private_kib"), "KiB"),
                   fmt(s("plugin_mapping_rss_kib"), "KiB")))
    rows.append("| for reference: the host's own Qt Quick engine and first item (CPU); "
                "the stand-in client libraries (resident) | | %s; %s | | | |"
                % (fmt(s("host_qtquick_cpu_us") / 1e3, "ms"), fmt(s("standins_rss_kib"), "KiB")))

    print("Machine: %s cores (%s), %s MHz; run %s." % (
        ctx.get("cores", ctx.get("num_cpus", "?")), ctx.get("host_name", "?"),
        ctx.get("mhz_per_cpu", "?"), ctx.get("date", "?")))
    print()
    print("| figure | baseline | path | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print(r)


if __name__ == "__main__":
    main()
