/*
 * Drives the controller and plain Qt baselines through matching work, so that the two can be
 * compared. startPlugin comes first, since the probe and the QML bindings attach to the controller
 * it publishes. PDC events run as jobs on simulator worker 0, go through a deliver function and
 * end as a count in a slot on the receiver's thread, where runBatch and runPingPong wait for it.
 * Climate updates start on the caller's thread and are checked by comparing sums of the bound
 * values. The frames, replies and baseline objects are shared for the whole process.
 */
#include "scenario.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTimer>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

namespace {
int g_loaderDatum;
// Counts over the whole process: startPlugin wants exactly 1, so a second start whose callback
// runs would end the process.
int g_hostCalls;
void hostCallback(void*, int) {
    ++g_hostCalls;
}

// Atomic because Qt calls the handler on whichever thread logs; relaxed is enough for a tally that
// guards no other data.
std::atomic<uint64_t> g_qtLines{0};
// Swallows every message type, so once it is installed Qt warnings are not printed either. fail()
// writes to stderr itself and still shows.
void countingHandler(QtMsgType, const QMessageLogContext&, const QString&) {
    g_qtLines.fetch_add(1, std::memory_order_relaxed);
}

// Never returns, so callers may go on as if the checked condition held, as startPlugin does when
// it uses ctrl.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench: %s\n", what);
    std::exit(2);
}
} // namespace

// --- start-up --------------------------------------------------------------------

CACCtrl* startPlugin(QQmlEngine& engine) {
    CreateAppControl(engine.rootContext(), QStringLiteral("acCtrl"), hostCallback, &g_loaderDatum);
    auto* ctrl = qobject_cast<CACCtrl*>(
        engine.rootContext()->contextProperty(QStringLiteral("acCtrl")).value<QObject*>());
    if (ctrl == nullptr || g_hostCalls != 1)
        fail("the plug-in did not publish its controller");
    // The constructor's ignition read fails by design; its 100 ms retry succeeds.
    for (int i = 0; i < 50 && ctrl->getIgnitionDate() == -1; ++i) {
        // A nested loop lets the controller's timer fire, which a plain sleep would not. Fifty
        // turns of 20 ms limit the wait to about one second.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (ctrl->getIgnitionDate() == -1)
        fail("the ignition retry did not succeed");
    return ctrl;
}

// --- traces ------------------------------------------------------------------------

void setTraces(bool enabled) {
    // The handler is installed by the first call and stays in place when traces are switched off
    // again.
    static bool installed = false;
    if (!installed) {
        qInstallMessageHandler(countingHandler);
        installed = true;
    }
    QLoggingCategory::setFilterRules(enabled ? QStringLiteral("default.debug=true")
                                             : QStringLiteral("default.debug=false"));
    sim::setDebugCapture(enabled);
    // Rules from the environment take precedence over setFilterRules, so the outcome is checked;
    // otherwise a run could measure the wrong mode.
    if (QLoggingCategory::defaultCategory()->isDebugEnabled() != enabled)
        fail("the logging rules did not take; is QT_LOGGING_RULES set?");
}

uint64_t qtTraceLines() {
    return g_qtLines.load(std::memory_order_relaxed);
}

void dropCapturedLines() {
    sim::clearLog();
}

// --- PDC path -------------------------------------------------------------------------

PdcProbe::PdcProbe(CACCtrl* ctrl) {
    // The plug-in wires everything with string-based automatic connections.
    if (!connect(ctrl, SIGNAL(pdcchange(int, int)), this, SLOT(onLast(int, int))))
        fail("pdcchange(int,int) not found");
}

// The time is stored before the count goes up, because runPingPong reads it as soon as the count
// arrives. It needs no lock as long as the waiting thread is the one the probe lives in.
void PdcProbe::onLast(int, int) {
    last = Clock::now();
    count.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// No-LIN layout: system, FL, FR, (unused), FLM, FRM; zero-padded like the
// client's buffer.
struct Frames {
    // The same two frames in two forms: padded buffers for the direct callback, and six-byte
    // vectors for the simulator's entry.
    unsigned char bytes[2][sim::kNotifyBufferSize];
    std::vector<uint8_t> vectors[2];
    Frames() {
        std::memset(bytes, 0, sizeof bytes);
        // The frames differ in all four sensor values: FL 1 and 0, FR 2 and 1, FLM 3 and 4, FRM 4
        // and 2.
        const unsigned char a[] = {1, 1, 2, 0, 3, 4};
        const unsigned char b[] = {1, 0, 1, 0, 4, 2};
        std::memcpy(bytes[0], a, sizeof a);
        std::memcpy(bytes[1], b, sizeof b);
        vectors[0].assign(a, a + sizeof a);
        vectors[1].assign(b, b + sizeof b);
    }
};
// Built once, even if the worker is the first to call, and never changed afterwards, so pointers
// into it stay valid on both threads.
const Frames& frames() {
    static const Frames f;
    return f;
}
} // namespace

const unsigned char* frontFrame(uint64_t i) {
    return frames().bytes[i & 1];
}

void deliverFront(uint64_t i) {
    acCallback(0, 0, sim::codes::kPdcFrontFrame, frontFrame(i), nullptr);
}

void deliverFrontViaSim(uint64_t i) {
    sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, frames().vectors[i & 1],
                       sim::Delivery::CallingThread);
}

// --- baseline ----------------------------------------------------------------------------

Baseline::Baseline() {
    // The same kind of connection the plug-in makes: string-based, automatic.
    if (!QObject::connect(&sender, SIGNAL(changed()), &receiver, SLOT(onChanged())))
        fail("baseline connection failed");
}

void Baseline::deliver(uint64_t i) {
    const unsigned char* f = frontFrame(i);
    {
        std::lock_guard<std::mutex> lock(mutex);
        shared.frontSystemStatus = f[0];
        shared.flStatus = f[1];
        shared.frStatus = f[2];
        shared.flmStatus = f[4];
        shared.frmStatus = f[5];
    }
    // Emitted after the lock is released: on the receiver's own thread the slot would run directly
    // and lock the same mutex again.
    emit sender.changed();
}

// Copies the record that is current when the slot runs, not the one that caused the signal. After
// a batch that is not concurrent, every copy therefore holds the last frame.
void BaselineReceiver::onChanged() {
    Baseline& b = baseline();
    {
        std::lock_guard<std::mutex> lock(b.mutex);
        copy = b.shared;
    }
    last = Clock::now();
    count.fetch_add(1, std::memory_order_relaxed);
}

// The receiver belongs to the thread that constructs it, and queued signals are delivered there.
// The object is never deleted, so no destructor runs at exit.
Baseline& baseline() {
    // Created on first use, which must be on the owning thread.
    static Baseline* b = new Baseline;
    return *b;
}

// --- driving events --------------------------------------------------------------------

namespace {
// Sleeps in the event loop, so it must run on the thread that receives the deliveries. There is no
// time limit: each awaited event has to raise the counter.
void waitFor(const std::atomic<uint64_t>& counter, uint64_t target) {
    while (counter.load(std::memory_order_relaxed) < target)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace

void runBatch(uint64_t n, const std::function<void(uint64_t)>& deliver,
              const std::atomic<uint64_t>& delivered, bool concurrent) {
    // The final check asks only for growth: from 100, a batch of 1000 passes at 101, because the
    // plug-in may merge frames.
    const uint64_t before = delivered.load(std::memory_order_relaxed);
    std::function<void(uint64_t)> job = deliver; // the worker keeps its own copy
    std::atomic<bool> done{false};
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    sim::post(0, [n, job, &done, dispatcher] {
        for (uint64_t i = 0; i < n; ++i)
            job(i);
        // Stored before the wake-up; the other way round, the owner could wake, still see false
        // and go back to sleep for good.
        done.store(true);
        dispatcher->wakeUp();
    });
    // The worker now finishes before the owner handles anything, so the loop below is not entered.
    if (!concurrent)
        sim::waitIdle();
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The job may still be inside wakeUp() when done is seen, and done lives on this stack, so the
    // job must have ended before the function returns.
    sim::waitIdle();
    // Every delivery the batch queued: one per frame for the baseline; the
    // plug-in queues at most its per-kind bound, and the frames beyond it
    // replaced the newest waiting record.
    QCoreApplication::sendPostedEvents();
    if (delivered.load(std::memory_order_relaxed) == before)
        fail("a batch was not delivered");
}

void runPingPong(uint64_t n, const std::function<void(uint64_t)>& deliver,
                 const std::atomic<uint64_t>& delivered, const Clock::time_point& last,
                 std::vector<double>& latenciesNs) {
    latenciesNs.clear();
    latenciesNs.reserve(n);
    std::atomic<int64_t> sentAt{0};
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t target = delivered.load(std::memory_order_relaxed) + 1;
        sim::post(0, [i, &deliver, &sentAt] {
            // Stamped on the worker right before the delivery, so the time the job spent queued is
            // not counted.
            sentAt.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
            deliver(i);
        });
        // The next event is posted only after this one has arrived, so no two are under way
        // together.
        waitFor(delivered, target);
        // Both times are ticks of the same clock since its epoch: 5000 ns less 1800 ns gives a
        // latency of 3200 ns.
        latenciesNs.push_back(static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(
                last.time_since_epoch() - Clock::duration(sentAt.load(std::memory_order_relaxed)))
                .count()));
    }
    // The last job may still be returning from deliver, and it holds references to this function's
    // locals.
    sim::waitIdle();
}

// --- climate -------------------------------------------------------------------------------

namespace {
// Status replies: AC, AUTO, blower, DUAL, air mode, front defrost, rear AC,
// rear defrost, recirculation, driver temp, passenger temp, MAX, CCU off,
// ionizer, AUTO passenger, blower passenger, air mode passenger, SYNC.
const std::vector<uint8_t> kClimateA = {1, 0, 3, 0, 2, 0, 0, 0, 1, 40, 44, 0, 0,
                                        1, 0, 2, 1, 0, 0, 0, 0, 0, 0,  0,  0};
// Differs from the first reply in two bytes: blower 4 instead of 3, driver temperature 41 instead
// of 40.
const std::vector<uint8_t> kClimateB = {1, 0, 4, 0, 2, 0, 0, 0, 1, 41, 44, 0, 0,
                                        1, 0, 2, 1, 0, 0, 0, 0, 0, 0,  0,  0};
} // namespace

bool ClimateResponder::read(uint16_t opcode, std::vector<uint8_t>& reply, int& result) {
    if (opcode != sim::codes::kClimateStatus)
        return false;
    // Read 0 gets the first reply and read 1 the second, so climateSum(reads - 1) belongs to the
    // reply given last.
    reply = (reads++ & 1) != 0 ? kClimateB : kClimateA;
    result = 0;
    return true;
}

ClimateResponder& climateResponder() {
    static ClimateResponder r;
    return r;
}

void BareClimate::update(uint64_t i) {
    const std::vector<uint8_t>& r = (i & 1) != 0 ? kClimateB : kClimateA;
    // The same ten values the controller's bindings read.
    v[0] = r[0];
    v[1] = r[1];
    v[2] = r[2];
    v[3] = r[4];
    v[4] = r[9];
    v[5] = r[10];
    v[6] = r[8];
    v[7] = r[5];
    // A constant, not byte 12 of the reply, which is 0 in both; the sums match only if
    // iCcuOffStatus reads 1.
    v[8] = 1;
    v[9] = r[13];
    emit changed();
}

// Even i gives 1+0+3+2+40+44+1+0+1+1 = 93, odd i gives 95. Nothing is connected to the temporary
// object, so its signal reaches nobody.
int climateSum(uint64_t i) {
    BareClimate b;
    b.update(i);
    int s = 0;
    for (int v : b.v)
        s += v;
    return s;
}

namespace {
// The order of v0 to v9 must follow BareClimate::update, or the two sides no longer do the same
// work.
const char* const kCtrlBindings = R"(
import QtQml 2.15
QtObject {
    property int v0: acCtrl.iACStatus
    property int v1: acCtrl.iAutoStatus
    property int v2: acCtrl.iBlowerStatus
    property int v3: acCtrl.iAirModeStatus
    property int v4: acCtrl.iDriverTempStatus
    property int v5: acCtrl.iPassengerTempStatus
    property int v6: acCtrl.iRecirculationStatus
    property int v7: acCtrl.iFrontDefrostStatus
    property int v8: acCtrl.iCcuOffStatus
    property int v9: acCtrl.iIonizerStatus
}
)";

const char* const kBareBindings = R"(
import QtQml 2.15
QtObject {
    property int v0: bare.p0
    property int v1: bare.p1
    property int v2: bare.p2
    property int v3: bare.p3
    property int v4: bare.p4
    property int v5: bare.p5
    property int v6: bare.p6
    property int v7: bare.p7
    property int v8: bare.p8
    property int v9: bare.p9
}
)";

const char* const kWriter = R"(
import QtQml 2.15
QtObject {
    function writeCtrl(n) { for (var i = 0; i < n; ++i) acCtrl.iBlowerStatus = i & 7; }
    function writeBare(n) { for (var i = 0; i < n; ++i) bare.p0 = i & 7; }
}
)";

QObject* create(QQmlEngine& engine, const char* source) {
    QQmlComponent component(&engine);
    component.setData(source, QUrl(QStringLiteral("bench.qml")));
    QObject* o = component.create();
    if (o == nullptr) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        fail("QML component failed");
    }
    return o;
}

int sum(const QObject* o) {
    int s = 0;
    for (int i = 0; i < 10; ++i)
        s += o->property(QByteArray("v") + QByteArray::number(i)).toInt();
    return s;
}
} // namespace

int ClimateQml::ctrlSum() const {
    return sum(ctrlBindings);
}
int ClimateQml::bareSum() const {
    return sum(bareBindings);
}

// The engine counts only on the first call; later calls return the same objects whichever engine
// is passed.
ClimateQml& climateQml(QQmlEngine& engine) {
    static ClimateQml* q = nullptr;
    if (q == nullptr) {
        q = new ClimateQml;
        // Set before the objects are created, because their bindings look up "bare" as soon as
        // they are evaluated.
        engine.rootContext()->setContextProperty(QStringLiteral("bare"), &q->bare);
        q->ctrlBindings = create(engine, kCtrlBindings);
        q->bareBindings = create(engine, kBareBindings);
        q->writer = create(engine, kWriter);
    }
    return *q;
}

void climateUpdate(CACCtrl* ctrl) {
    ctrl->getACInfo();
}

// QML functions take QVariant arguments, hence the wrapping. The loop runs inside QML, so the cost
// of this one call is spread over n writes.
void qmlWrites(QObject* writer, const char* function, int n) {
    QMetaObject::invokeMethod(writer, function, Q_ARG(QVariant, QVariant(n)));
}

void dropRecords() {
    sim::clearRecords();
}

} // namespace bench
