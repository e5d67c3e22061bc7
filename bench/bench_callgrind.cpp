// Driver for instruction counts under valgrind --tool=callgrind: runs one path
// (or its baseline) for a warm-up, zeroes the counters, runs N events and dumps
// the counters of exactly those N events. bench/callgrind.sh divides by N.
//
//   bench_callgrind MODE [N] [--single]
//
// MODE: pdc-baseline, pdc, pdc-traced, pdc-sim, climate-baseline, climate,
// climate-traced, command-baseline, command. PDC events are delivered in one
// batch from the simulator's worker and then dispatched (a queued batch), or with
// --single one at a time with the owning thread asleep in between (each event
// pays its own wake-up).

#include <valgrind/callgrind.h>

#include <QGuiApplication>
#include <QQmlEngine>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scenario.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: bench_callgrind MODE [N] [--single]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    qunsetenv("QT_LOGGING_RULES");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    uint64_t n = 2000;
    bool single = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--single") == 0)
            single = true;
        else
            n = std::strtoull(argv[i], nullptr, 10);
    }
    const uint64_t warmup = 200;

    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    bench::scriptVehicle();
    bench::setTraces(false);
    CACCtrl* ctrl = bench::startPlugin(engine);
    bench::PdcProbe probe(ctrl);
    bench::Baseline& base = bench::baseline();
    bench::ClimateQml& qml = bench::climateQml(engine);

    std::function<void(uint64_t)> run;
    const bool traced = mode.size() > 7 && mode.compare(mode.size() - 7, 7, "-traced") == 0;
    const std::string kind = mode.substr(0, mode.find('-'));
    if (kind == "pdc") {
        std::function<void(uint64_t)> deliver;
        const std::atomic<uint64_t>* count = &probe.count;
        const bench::Clock::time_point* last = &probe.last;
        if (mode == "pdc-baseline") {
            deliver = [&base](uint64_t i) { base.deliver(i); };
            count = &base.receiver.count;
            last = &base.receiver.last;
        } else if (mode == "pdc-sim") {
            deliver = bench::deliverFrontViaSim;
        } else if (mode == "pdc" || mode == "pdc-traced") {
            deliver = bench::deliverFront;
        } else {
            return usage();
        }
        run = [=](uint64_t events) {
            if (single) {
                std::vector<double> lat;
                bench::runPingPong(events, deliver, *count, *last, lat);
            } else {
                bench::runBatch(events, deliver, *count, false);
            }
        };
    } else if (kind == "climate") {
        sim::setResponder(&bench::climateResponder());
        const bool bare = mode == "climate-baseline";
        if (!bare && mode != "climate" && mode != "climate-traced")
            return usage();
        run = [=, &qml](uint64_t events) {
            for (uint64_t i = 0; i < events; ++i) {
                if (bare)
                    qml.bare.update(i);
                else
                    bench::climateUpdate(ctrl);
            }
        };
    } else if (kind == "command") {
        const bool bare = mode == "command-baseline";
        if (!bare && mode != "command")
            return usage();
        run = [=, &qml](uint64_t events) {
            bench::qmlWrites(qml.writer, bare ? "writeBare" : "writeCtrl",
                             static_cast<int>(events));
        };
    } else {
        return usage();
    }

    bench::setTraces(traced);
    run(warmup);
    bench::dropRecords();
    bench::dropCapturedLines();

    const uint64_t qtBefore = bench::qtTraceLines();
    CALLGRIND_ZERO_STATS;
    run(n);
    CALLGRIND_DUMP_STATS_AT(mode.c_str());

    const uint64_t zivLines = sim::logLines().size();
    bench::setTraces(false);
    std::printf("mode=%s events=%llu single=%d ziv_lines=%llu qt_lines=%llu\n", mode.c_str(),
                static_cast<unsigned long long>(n), single ? 1 : 0,
                static_cast<unsigned long long>(zivLines),
                static_cast<unsigned long long>(bench::qtTraceLines() - qtBefore));
    return 0;
}
