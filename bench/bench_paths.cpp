// Timing of the plug-in's notification and command paths, each paired with the
// bare Qt baseline of the same work: every benchmark iteration runs a block of
// the baseline and a block of the path back to back (in alternating order), so
// that both see the same machine load; the ratio reported is the median of the
// per-iteration ratios.
//
// PDC: a front frame from the simulator's worker thread through the bridge to
// the controller's last signal, against an empty queued signal carrying the
// same record copy under a std::mutex. Climate: a status read through the
// controller into ten QML bindings, against a bare notify of ten properties
// with the same bindings; and a climate command written from QML, against a
// bare QML property write.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "scenario.h"

namespace {

QQmlEngine* g_engine;
CACCtrl* g_ctrl;
bench::PdcProbe* g_probe;

constexpr uint64_t kBatch = 1000;    // frames per batch
constexpr uint64_t kPingChunk = 500; // frames per latency chunk
constexpr int kPingChunks = 20;      // chunks per side and repetition
constexpr int kClimateBlock = 64;    // updates per block
constexpr int kWritesPerBlock = 256; // QML writes per block

double processCpuNs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

double wallNs() {
    return std::chrono::duration<double, std::nano>(bench::Clock::now().time_since_epoch()).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[k];
}

double median(const std::vector<double>& v) {
    return percentile(v, 0.5);
}

// Cost of one block of one side, per item.
struct Block {
    double cpu = 0;
    double wall = 0;
};

template <class F> Block timed(uint64_t items, F&& f) {
    const double c0 = processCpuNs(), w0 = wallNs();
    f();
    return {(processCpuNs() - c0) / items, (wallNs() - w0) / items};
}

// Per-iteration samples of both sides and their ratios.
struct Pairs {
    std::vector<double> baseCpu, pathCpu, baseWall, pathWall, cpuRatio, wallRatio;
    void add(const Block& b, const Block& p) {
        baseCpu.push_back(b.cpu);
        pathCpu.push_back(p.cpu);
        baseWall.push_back(b.wall);
        pathWall.push_back(p.wall);
        cpuRatio.push_back(p.cpu / b.cpu);
        wallRatio.push_back(p.wall / b.wall);
    }
    void report(benchmark::State& state, const char* unit) const {
        state.counters[std::string("baseline_cpu_ns_per_") + unit] = median(baseCpu);
        state.counters[std::string("path_cpu_ns_per_") + unit] = median(pathCpu);
        state.counters[std::string("baseline_wall_ns_per_") + unit] = median(baseWall);
        state.counters[std::string("path_wall_ns_per_") + unit] = median(pathWall);
        state.counters["cpu_ratio"] = median(cpuRatio);
        state.counters["wall_ratio"] = median(wallRatio);
    }
};

// Runs the two sides of one iteration, the baseline first on even iterations.
template <class B, class P> void pair(uint64_t iteration, Pairs& pairs, B&& base, P&& path) {
    Block b, p;
    if ((iteration & 1) == 0) {
        b = base();
        p = path();
    } else {
        p = path();
        b = base();
    }
    pairs.add(b, p);
}

// --- PDC ------------------------------------------------------------------------------------

enum class Pdc { Path, PathViaSim };

struct PdcSide {
    std::function<void(uint64_t)> deliver;
    const std::atomic<uint64_t>* delivered;
    const bench::Clock::time_point* last;
};

PdcSide baselineSide() {
    bench::Baseline& b = bench::baseline();
    return {[&b](uint64_t i) { b.deliver(i); }, &b.receiver.count, &b.receiver.last};
}

PdcSide pathSide(Pdc which) {
    if (which == Pdc::PathViaSim)
        return {bench::deliverFrontViaSim, &g_probe->count, &g_probe->last};
    return {bench::deliverFront, &g_probe->count, &g_probe->last};
}

// A batch delivered back to back by the worker. concurrent: the owning thread
// runs its event loop meanwhile (throughput; how many frames share one wake-up
// depends on the speed of each side). Otherwise the owning thread dispatches
// the whole batch once the worker is done (the cost of a frame in a queued
// batch; the plug-in keeps one delivery of each kind queued).
// CPU time is the whole process's, both threads.
void pdcBatch(benchmark::State& state, Pdc which, bool traces, bool concurrent) {
    const PdcSide base = baselineSide(), path = pathSide(which);
    Pairs pairs;
    uint64_t iteration = 0, frames = 0;
    const uint64_t qtBefore = bench::qtTraceLines();
    for (auto _ : state) {
        pair(
            iteration++, pairs,
            [&] {
                bench::setTraces(false);
                return timed(kBatch, [&] {
                    bench::runBatch(kBatch, base.deliver, *base.delivered, concurrent);
                });
            },
            [&] {
                bench::setTraces(traces);
                const Block p = timed(kBatch, [&] {
                    bench::runBatch(kBatch, path.deliver, *path.delivered, concurrent);
                });
                bench::setTraces(false);
                bench::dropCapturedLines();
                return p;
            });
        frames += kBatch;
    }
    pairs.report(state, "event");
    std::vector<double> baseRate, pathRate;
    for (size_t i = 0; i < pairs.baseWall.size(); ++i) {
        baseRate.push_back(1e9 / pairs.baseWall[i]);
        pathRate.push_back(1e9 / pairs.pathWall[i]);
    }
    state.counters["baseline_events_per_s"] = median(baseRate);
    state.counters["path_events_per_s"] = median(pathRate);
    state.counters["qt_lines_per_event"] =
        static_cast<double>(bench::qtTraceLines() - qtBefore) / frames;
}

// Latency: one frame at a time with the owning thread asleep in its event loop,
// from the worker's entry into the delivery to the last signal. Chunks of the
// two sides alternate.
void pdcLatency(benchmark::State& state, bool traces) {
    const PdcSide base = baselineSide(), path = pathSide(Pdc::Path);
    std::vector<double> lat, baseAll, pathAll;
    double baseCpu = 0, pathCpu = 0;
    for (auto _ : state) {
        for (int chunk = 0; chunk < 2 * kPingChunks; ++chunk) {
            const bool isPath = ((chunk / 2) & 1) == 0 ? (chunk & 1) != 0 : (chunk & 1) == 0;
            const PdcSide& side = isPath ? path : base;
            bench::setTraces(isPath && traces);
            const double c0 = processCpuNs();
            bench::runPingPong(kPingChunk, side.deliver, *side.delivered, *side.last, lat);
            (isPath ? pathCpu : baseCpu) += processCpuNs() - c0;
            std::vector<double>& all = isPath ? pathAll : baseAll;
            all.insert(all.end(), lat.begin(), lat.end());
            bench::setTraces(false);
            bench::dropCapturedLines();
        }
    }
    // CPU includes posting each frame to the worker and waking it, on both sides alike.
    state.counters["baseline_cpu_ns_per_event"] = baseCpu / baseAll.size();
    state.counters["path_cpu_ns_per_event"] = pathCpu / pathAll.size();
    for (const char* q : {"p50", "p99"}) {
        const double p = q[1] == '5' ? 0.50 : 0.99;
        const double b = percentile(baseAll, p), t = percentile(pathAll, p);
        state.counters[std::string("baseline_") + q + "_ns"] = b;
        state.counters[std::string("path_") + q + "_ns"] = t;
        state.counters[std::string(q) + "_ratio"] = t / b;
    }
}

// --- climate -----------------------------------------------------------------------------

void climateUpdate(benchmark::State& state, bool traces) {
    bench::ClimateQml& q = bench::climateQml(*g_engine);
    sim::setResponder(&bench::climateResponder());
    Pairs pairs;
    uint64_t iteration = 0, bareUpdates = 0;
    for (auto _ : state) {
        pair(
            iteration++, pairs,
            [&] {
                bench::setTraces(false);
                return timed(kClimateBlock, [&] {
                    for (int k = 0; k < kClimateBlock; ++k)
                        q.bare.update(bareUpdates++);
                });
            },
            [&] {
                bench::setTraces(traces);
                const Block p = timed(kClimateBlock, [&] {
                    for (int k = 0; k < kClimateBlock; ++k)
                        bench::climateUpdate(g_ctrl);
                });
                bench::setTraces(false);
                bench::dropRecords();
                bench::dropCapturedLines();
                return p;
            });
    }
    sim::setResponder(nullptr);
    // The bindings must show the last reply of each side.
    if (q.bareSum() != bench::climateSum(bareUpdates - 1) ||
        q.ctrlSum() != bench::climateSum(bench::climateResponder().reads - 1))
        state.SkipWithError("bindings did not follow the update");
    pairs.report(state, "update");
}

void climateCommand(benchmark::State& state) {
    bench::setTraces(false);
    bench::ClimateQml& q = bench::climateQml(*g_engine);
    Pairs pairs;
    uint64_t iteration = 0;
    bench::dropRecords();
    for (auto _ : state) {
        pair(
            iteration++, pairs,
            [&] {
                return timed(kWritesPerBlock,
                             [&] { bench::qmlWrites(q.writer, "writeBare", kWritesPerBlock); });
            },
            [&] {
                const Block p = timed(kWritesPerBlock, [&] {
                    bench::qmlWrites(q.writer, "writeCtrl", kWritesPerBlock);
                });
                if (sim::records("core_rpc_send_command").size() != kWritesPerBlock)
                    state.SkipWithError("not every write reached the simulator");
                bench::dropRecords();
                return p;
            });
    }
    // The read-back timer the commands armed would fire during later runs.
    g_ctrl->acAdjustMentTimerstop();
    bench::dropRecords();
    pairs.report(state, "write");
}

void registerAll() {
    using benchmark::RegisterBenchmark;
    const struct {
        const char* name;
        Pdc which;
        bool traces;
    } pdc[] = {
        {"pdc/traces_filtered", Pdc::Path, false},
        {"pdc/traces_enabled", Pdc::Path, true},
        {"pdc/via_sim_notify_traces_filtered", Pdc::PathViaSim, false},
    };
    for (const bool concurrent : {false, true})
        for (const auto& p : pdc)
            RegisterBenchmark(
                (std::string(p.name) + (concurrent ? "/throughput" : "/cost_per_event")).c_str(),
                pdcBatch, p.which, p.traces, concurrent)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
    RegisterBenchmark("pdc/traces_filtered/latency", pdcLatency, false)
        ->UseRealTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("pdc/traces_enabled/latency", pdcLatency, true)
        ->UseRealTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("climate_update/traces_filtered", climateUpdate, false)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    RegisterBenchmark("climate_update/traces_enabled", climateUpdate, true)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    RegisterBenchmark("climate_command/traces_filtered", climateCommand)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
}

} // namespace

int main(int argc, char** argv) {
    // The rules are switched per block; an environment rule would override them.
    qunsetenv("QT_LOGGING_RULES");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    g_engine = &engine;

    bench::scriptVehicle();
    bench::setTraces(false);
    g_ctrl = bench::startPlugin(engine);
    g_probe = new bench::PdcProbe(g_ctrl);
    bench::baseline();
    bench::climateQml(engine);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerAll();
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
