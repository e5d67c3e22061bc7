#ifndef BENCH_SCENARIO_H
#define BENCH_SCENARIO_H

// What the benchmarks and the callgrind driver measure, shared by both: the
// plug-in started against the simulated vehicle, the paths through it, and the
// bare Qt baselines that do the same work with nothing of the plug-in in between.

#include <QObject>
#include <QQmlEngine>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "ACCtrl.h"
#include "ACTypes.h"
#include "sim_control.h"
#include "vehicle_script.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// --- start-up --------------------------------------------------------------------

// Publishes the controller as "acCtrl" in the engine's root context, then runs
// the event loop until the ignition retry has succeeded and stopped.
CACCtrl* startPlugin(QQmlEngine& engine);

// --- traces ------------------------------------------------------------------------

// Filtered: default.debug=false and no ziv_debug_log capture. Enabled: both on;
// Qt lines go to a handler that only counts them (formatting is paid, printing
// is not), ziv_debug_log lines are captured by the simulator.
void setTraces(bool enabled);
uint64_t qtTraceLines();
// Drops the captured lines so that the log does not grow over a long run.
void dropCapturedLines();

// --- PDC path -------------------------------------------------------------------------

// Counts the last signal the controller emits for a front frame, pdcchange().
class PdcProbe : public QObject {
    Q_OBJECT
public:
    explicit PdcProbe(CACCtrl* ctrl);
    std::atomic<uint64_t> count{0};
    Clock::time_point last;
public slots:
    void onLast(int rear, int front);
};

// The front frame the core RPC client hands over, in its zero-padded buffer.
// Two active frames alternate so that consecutive events differ.
const unsigned char* frontFrame(uint64_t i);
// Calls the plug-in's registered C callback, as the service client does.
void deliverFront(uint64_t i);
// The same frame through the simulator's notification entry, on the calling thread.
void deliverFrontViaSim(uint64_t i);

// --- baseline: empty queued signal plus the same record copy ---------------------------

class BaselineSender : public QObject {
    Q_OBJECT
signals:
    void changed();
};

class BaselineReceiver : public QObject {
    Q_OBJECT
public:
    std::atomic<uint64_t> count{0};
    Clock::time_point last;
    pdc_f_t copy{};
public slots:
    void onChanged();
};

struct Baseline {
    BaselineSender sender;
    BaselineReceiver receiver;
    std::mutex mutex;
    pdc_f_t shared{};
    Baseline();
    // Worker side: store the record under the mutex and emit.
    void deliver(uint64_t i);
};
Baseline& baseline();

// --- driving events from the simulator's worker thread ---------------------------------

// Posts one job to simulator worker 0 that delivers n events back to back,
// and returns once `delivered` has counted them all. concurrent: the owning
// thread runs its event loop while the worker emits (throughput); otherwise it
// waits for the worker first and then delivers everything in one go
// (deterministic, for instruction counts).
void runBatch(uint64_t n, const std::function<void(uint64_t)>& deliver,
              const std::atomic<uint64_t>& delivered, bool concurrent);

// One event at a time, the owning thread asleep in its event loop: the time from
// the callback's entry on the worker to the last signal on the owning thread.
// Fills latenciesNs with n values.
void runPingPong(uint64_t n, const std::function<void(uint64_t)>& deliver,
                 const std::atomic<uint64_t>& delivered, const Clock::time_point& last,
                 std::vector<double>& latenciesNs);

// --- climate -------------------------------------------------------------------------------

// Answers the climate status read; two replies alternate so that values change.
class ClimateResponder : public sim::Responder {
public:
    bool read(uint16_t opcode, std::vector<uint8_t>& reply, int& result) override;
    uint64_t reads = 0;
};
ClimateResponder& climateResponder();

// Ten int properties notified by one signal, like the controller's climate ones.
class BareClimate : public QObject {
    Q_OBJECT
    Q_PROPERTY(int p0 READ p0 WRITE setP0 NOTIFY changed)
    Q_PROPERTY(int p1 READ p1 NOTIFY changed)
    Q_PROPERTY(int p2 READ p2 NOTIFY changed)
    Q_PROPERTY(int p3 READ p3 NOTIFY changed)
    Q_PROPERTY(int p4 READ p4 NOTIFY changed)
    Q_PROPERTY(int p5 READ p5 NOTIFY changed)
    Q_PROPERTY(int p6 READ p6 NOTIFY changed)
    Q_PROPERTY(int p7 READ p7 NOTIFY changed)
    Q_PROPERTY(int p8 READ p8 NOTIFY changed)
    Q_PROPERTY(int p9 READ p9 NOTIFY changed)
public:
    int p0() const { return v[0]; }
    int p1() const { return v[1]; }
    int p2() const { return v[2]; }
    int p3() const { return v[3]; }
    int p4() const { return v[4]; }
    int p5() const { return v[5]; }
    int p6() const { return v[6]; }
    int p7() const { return v[7]; }
    int p8() const { return v[8]; }
    int p9() const { return v[9]; }
    // A bare write: stores, sends nothing, notifies nothing (like a command setter).
    void setP0(int value) { written = value; }
    // Same alternation as the climate replies, then one notify.
    void update(uint64_t i);
    int v[10] = {};
    int written = 0;
signals:
    void changed();
};

// Sum of the ten bound values after reply i.
int climateSum(uint64_t i);

// The QML side: ten bindings on the controller and the same ten on the bare
// object, plus functions that write a climate property from QML.
struct ClimateQml {
    BareClimate bare;
    QObject* ctrlBindings = nullptr;
    QObject* bareBindings = nullptr;
    QObject* writer = nullptr;
    // Sum of the bound values, so that a benchmark can check the bindings ran.
    int ctrlSum() const;
    int bareSum() const;
};
// Creates the objects in the engine that startPlugin published the controller in.
ClimateQml& climateQml(QQmlEngine& engine);

// A status read answered by the simulator, through the controller to the bindings.
void climateUpdate(CACCtrl* ctrl);
// n writes of iBlowerStatus from QML (writeCtrl) or of the bare p0 (writeBare).
void qmlWrites(QObject* writer, const char* function, int n);

// Keeps the simulator's call records from growing over a long run.
void dropRecords();

} // namespace bench

#endif
