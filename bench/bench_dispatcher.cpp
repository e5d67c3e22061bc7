// What the virtual-time event dispatcher costs against Qt's own dispatcher for
// Unix, the one it delegates to: per posted event, per timer armed, fired and
// stopped, and per timer restart. Each dispatcher runs its own thread; every
// benchmark iteration runs one block on each, back to back in alternating
// order, timed on the thread itself; the ratio reported is the median of the
// per-iteration ratios.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtCore/private/qeventdispatcher_unix_p.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "virtual_dispatcher.h"

namespace {

constexpr int kBlock = 1000; // events or timers per block

enum class Work { Posted, Timers, Restarts };

const QEvent::Type kPing = static_cast<QEvent::Type>(QEvent::User + 1);

// Counts the posted events down and ends the loop on the last one. Both left and loop must be set
// before the first event is dispatched.
class Sink : public QObject {
public:
    int left = 0;
    QEventLoop* loop = nullptr;

protected:
    bool event(QEvent* e) override {
        if (e->type() != kPing)
            return QObject::event(e);
        if (--left == 0)
            loop->quit();
        return true;
    }
};

// Lives on the measured thread and runs one block there.
class Runner : public QObject {
public:
    // Setup comes before the clock starts, so building timers, connections and the loop is not
    // counted. Objects are created here, on the measured thread, because a QTimer registers with
    // the dispatcher of the thread it lives on.
    double run(Work work) {
        QEventLoop loop;
        std::vector<std::unique_ptr<QTimer>> timers;
        int fired = 0;
        if (work == Work::Timers) {
            for (int i = 0; i < kBlock; ++i) {
                timers.emplace_back(new QTimer);
                // A single-shot timer stops itself before it emits timeout, so each one
                // contributes exactly one arm, one fire and one stop.
                timers.back()->setSingleShot(true);
                timers.back()->setInterval(0);
                QObject::connect(timers.back().get(), &QTimer::timeout, [&] {
                    if (++fired == kBlock)
                        loop.quit();
                });
            }
        }
        Sink sink;
        sink.left = kBlock;
        sink.loop = &loop;
        QTimer restarted;
        // One minute is far longer than a block, and no loop runs during the restarts, so this
        // timer is only registered and unregistered.
        restarted.setInterval(60000);
        const auto start = std::chrono::steady_clock::now();
        switch (work) {
        case Work::Posted:
            // The whole block is queued before exec() starts, so quit() comes from inside the
            // running loop; a quit() before exec() would have no effect.
            for (int i = 0; i < kBlock; ++i)
                QCoreApplication::postEvent(&sink, new QEvent(kPing));
            loop.exec();
            break;
        case Work::Timers:
            for (auto& t : timers)
                t->start();
            loop.exec();
            break;
        case Work::Restarts:
            // The first start() only arms the timer; the other 999 each drop the running
            // registration and make a new one.
            for (int i = 0; i < kBlock; ++i)
                restarted.start();
            restarted.stop();
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        // Nanoseconds per item: a block that takes 2 ms gives 2000000 / 1000 = 2000.
        return std::chrono::duration<double, std::nano>(end - start).count() / kBlock;
    }
};

struct Side {
    QThread thread;
    Runner* runner = nullptr;

    explicit Side(QAbstractEventDispatcher* dispatcher) {
        // The dispatcher has to be installed before start(), since a running thread already has
        // one.
        thread.setEventDispatcher(dispatcher);
        thread.start();
        runner = new Runner;
        runner->moveToThread(&thread);
    }
    ~Side() {
        // The runner is deleted on its own thread while that thread's loop still runs; after
        // quit() the blocking call would never return.
        QMetaObject::invokeMethod(
            runner, [this] { delete runner; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    double run(Work work) {
        double ns = 0;
        // Blocking keeps ns alive for the lambda. The hand-over between threads stays out of the
        // result, because Runner::run reads the clock itself.
        QMetaObject::invokeMethod(
            runner, [&] { ns = runner->run(work); }, Qt::BlockingQueuedConnection);
        return ns;
    }
};

host::VirtualClock g_clock;
Side* g_qt;
Side* g_virtual;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper middle value: for 400 samples, index 200 of the
    // sorted copy.
    return v.empty() ? 0 : v[v.size() / 2];
}

void pair(benchmark::State& state, Work work) {
    std::vector<double> base;
    std::vector<double> path;
    std::vector<double> ratio;
    bool virtualFirst = false;
    for (auto _ : state) {
        double b = 0;
        double p = 0;
        if (virtualFirst) {
            p = g_virtual->run(work);
            b = g_qt->run(work);
        } else {
            b = g_qt->run(work);
            p = g_virtual->run(work);
        }
        virtualFirst = !virtualFirst;
        base.push_back(b);
        path.push_back(p);
        // Above 1 means the virtual dispatcher is slower: 300 ns against 200 ns gives 1.5.
        ratio.push_back(p / b);
    }
    state.counters["baseline_ns"] = median(base);
    state.counters["path_ns"] = median(path);
    state.counters["ratio"] = median(ratio);
}

void BM_PostedEvent(benchmark::State& state) {
    pair(state, Work::Posted);
}
void BM_TimerArmFireStop(benchmark::State& state) {
    pair(state, Work::Timers);
}
void BM_TimerRestart(benchmark::State& state) {
    pair(state, Work::Restarts);
}

BENCHMARK(BM_PostedEvent)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerArmFireStop)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimerRestart)->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto* virtualTime = new host::VirtualEventDispatcher(&g_clock);
    virtualTime->setAutoAdvance(true);
    {
        // The inner scope joins both threads before app is destroyed; g_qt and g_virtual are valid
        // only inside it.
        Side qt(new QEventDispatcherUNIX);
        Side vt(virtualTime);
        g_qt = &qt;
        g_virtual = &vt;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
