// A stalled owning thread: while it is busy, worker threads keep sending PDC
// frames and climate, seat and climate control unit notifications. Each kind
// keeps at most one delivery queued (the records are "latest wins"), so the
// backlog costs no memory, the status reads after the stall are one per kind,
// and what the controller shows afterwards is the last notification of each.
// With the owning thread idle between notifications each one is delivered.
//
// AC_BACKLOG_EVENTS sets the number of notifications (default 1000000).

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "plugin_fixture.h"
#include "signal_recorder.h"

#if defined(__SANITIZE_ADDRESS__)
#define AC_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AC_ASAN 1
#endif
#endif

namespace {

const uint16_t kFront = sim::codes::kPdcFrontFrame, kRear = sim::codes::kPdcRearFrame,
               kClimateNote = sim::codes::kClimateChanged, kSeatNote = sim::codes::kSeatChanged,
               kCcuNote = sim::codes::kUnitChanged;
const uint16_t kClimateRead = sim::codes::kClimateStatus, kSeatRead = sim::codes::kSeatStatus;

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Climate reply: blower, air mode, driver and passenger temperature, SYNC.
std::vector<uint8_t> climateReply(int blower, int airMode, int driver, int passenger, int sync) {
    std::vector<uint8_t> r(25, 0);
    r[2] = static_cast<uint8_t>(blower);
    r[4] = static_cast<uint8_t>(airMode);
    r[9] = static_cast<uint8_t>(driver);
    r[10] = static_cast<uint8_t>(passenger);
    r[17] = static_cast<uint8_t>(sync);
    return r;
}

// The last notification of each kind: front fl 1, fr 2, flm 3, frm 4 (no-LIN
// layout); rear rl 0, rlm 4, rr 2, rrm 0; the unit on.
const std::vector<uint8_t> kLastFront = {1, 1, 2, 0, 3, 4};
const std::vector<uint8_t> kLastRear = {1, 0, 4, 2, 0};
const std::vector<uint8_t> kLastClimate = climateReply(5, 3, 50, 33, 1);
const std::vector<uint8_t> kLastSeat = {0, 1, 2, 3, 0};

// Counts, on the emitting thread, the bridge signals that queue a delivery.
struct Emissions {
    std::atomic<int> front{0}, rear{0}, climate{0}, seat{0};
    QObject context;
    explicit Emissions(CACLib* bridge) {
        const auto count = [](std::atomic<int>& n) {
            return [&n] { n.fetch_add(1, std::memory_order_relaxed); };
        };
        QObject::connect(bridge, &CACLib::pdcFrontInfoChanged, &context, count(front),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::pdcRearInfoChanged, &context, count(rear),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::acCallbackgetACInfo, &context, count(climate),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::acCallbackgetACSeatInfo, &context, count(seat),
                         Qt::DirectConnection);
    }
    int total() const { return front + rear + climate + seat; }
};

size_t readsOf(uint16_t opcode) {
    size_t n = 0;
    for (const sim::Record& r : sim::records("core_rpc_get_info"))
        n += r.opcode == opcode ? 1 : 0;
    return n;
}

} // namespace

class tst_Backlog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void idleOwnerGetsEveryNotification_data();
    void idleOwnerGetsEveryNotification();
    void stalledOwnerKeepsOnePerKind();

private:
    // n notifications of the five kinds from four workers, none of them a last one.
    void sendMix(int n);
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_Backlog::initTestCase() {
    sim::reset();
    sim::setDebugCapture(false); // a million notifications would fill the log
    sim::setReply(sim::codes::kIgnition, {1});
    std::vector<uint8_t> coding(24, 0);
    coding[6] = 0x20; // variant 1: front frames in the no-LIN layout
    sim::setReply(sim::codes::kCoding, coding);
    sim::setReply(sim::codes::kPdcStatus, std::vector<uint8_t>(18, 0));
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    QTRY_COMPARE(m_ctrl->getIgnitionDate(), 1);
    fixture::settle();
}

void tst_Backlog::init() {
    sim::setReply(kClimateRead, climateReply(2, 1, 40, 40, 0));
    sim::setReply(kSeatRead, {0, 0, 0, 0, 0});
    fixture::settle();
    sim::clearRecords();
    sim::clearLog();
}

void tst_Backlog::sendMix(int n) {
    static const std::vector<uint8_t> fronts[] = {
        {1, 0, 0, 0, 0, 0}, {1, 2, 1, 0, 4, 1}, {0, 1, 1, 0, 2, 2}, {2, 7, 7, 0, 7, 7}};
    static const std::vector<uint8_t> rears[] = {
        {1, 1, 1, 1, 1}, {0, 2, 3, 1, 4}, {2, 7, 7, 7, 7}, {1, 0, 0, 0, 0}};
    const int kWorkers = 4;
    for (int w = 1; w <= kWorkers; ++w)
        sim::post(w, [w, n] {
            for (int i = w; i <= n; i += kWorkers) {
                switch (i % 5) {
                case 0:
                    sim::notifyCoreRpc(kFront, fronts[i % 4]);
                    break;
                case 1:
                    sim::notifyCoreRpc(kRear, rears[i % 4]);
                    break;
                case 2:
                    sim::notifyCoreRpc(kClimateNote, {});
                    break;
                case 3:
                    sim::notifyCoreRpc(kSeatNote, {});
                    break;
                default:
                    sim::notifyCoreRpc(kCcuNote, {static_cast<uint8_t>(i % 2)});
                    break;
                }
            }
        });
}

void tst_Backlog::idleOwnerGetsEveryNotification_data() {
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QString>("ctrlSignal");
    QTest::addColumn<int>("reads"); // of the climate or seat status, per notification
    QTest::newRow("1900 front") << int(kFront) << "pdcchange" << 0;
    QTest::newRow("1901 rear") << int(kRear) << "pdcchange" << 0;
    QTest::newRow("1884 climate") << int(kClimateNote) << "acInfoStatusChanged" << 1;
    QTest::newRow("1841 seat") << int(kSeatNote) << "acSeatInfoStatusChanged" << 1;
    QTest::newRow("1953 unit") << int(kCcuNote) << "acInfoStatusChanged" << 1;
}

// One at a time from a worker, the owning thread idle in between: every
// notification is delivered, the second and third too.
void tst_Backlog::idleOwnerGetsEveryNotification() {
    QFETCH(int, opcode);
    QFETCH(QString, ctrlSignal);
    QFETCH(int, reads);
    SignalRecorder ctrl(m_ctrl);
    const std::vector<uint8_t> payload = opcode == kFront  ? kLastFront
                                         : opcode == kRear ? kLastRear
                                                           : std::vector<uint8_t>{1};
    for (int i = 1; i <= 3; ++i) {
        sim::notifyCoreRpc(static_cast<uint16_t>(opcode), payload, sim::Delivery::WorkerThread);
        fixture::settle();
        QVERIFY2(ctrl.count(ctrlSignal) == i, qPrintable(ctrl.calls().join(' ')));
    }
    QCOMPARE(readsOf(kClimateRead) + readsOf(kSeatRead), size_t(3 * reads));
    for (const SignalRecorder::Entry& e : ctrl.entries())
        QCOMPARE(e.thread, QThread::currentThread());
}

void tst_Backlog::stalledOwnerKeepsOnePerKind() {
    const int total = envInt("AC_BACKLOG_EVENTS", 1000000);
    // First use of the workers and of their allocators, outside the measurement.
    sendMix(20000);
    fixture::settle();
    sim::clearRecords();

    Emissions emitted(CACLib::instance());
    SignalRecorder ctrl(m_ctrl);
    const long before = residentKiB();
    QElapsedTimer stall;
    stall.start();

    // The owning thread is busy from here on: it runs no event until the end.
    sendMix(total);
    sim::waitIdle();
    const qint64 sentMs = stall.elapsed();
    sim::post(1, [] {
        sim::notifyCoreRpc(kFront, kLastFront);
        sim::notifyCoreRpc(kRear, kLastRear);
        sim::setReply(kClimateRead, kLastClimate);
        sim::notifyCoreRpc(kClimateNote, {});
        sim::setReply(kSeatRead, kLastSeat);
        sim::notifyCoreRpc(kSeatNote, {});
        sim::notifyCoreRpc(kCcuNote, {1});
    });
    sim::waitIdle();
    if (stall.elapsed() < 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 - stall.elapsed()));
    const long grownKiB = residentKiB() - before;
    const int queued = emitted.total();
    qInfo("backlog: %d notifications sent in %lld ms of a %lld ms stall; %d deliveries queued "
          "(front %d, rear %d, climate and unit %d, seat %d); resident memory %+ld KiB",
          total + 5, static_cast<long long>(sentMs), static_cast<long long>(stall.elapsed()),
          queued, emitted.front.load(), emitted.rear.load(), emitted.climate.load(),
          emitted.seat.load(), grownKiB);

    // One delivery per kind: the climate read and the unit state both ask for
    // the climate status.
    QCOMPARE(emitted.front.load(), 1);
    QCOMPARE(emitted.rear.load(), 1);
    QCOMPARE(emitted.climate.load(), 2);
    QCOMPARE(emitted.seat.load(), 1);
    QCOMPARE(readsOf(kClimateRead) + readsOf(kSeatRead), size_t(0)); // nothing ran yet
#ifndef AC_ASAN
    // AddressSanitizer keeps freed blocks in quarantine, so only other builds
    // can show that the backlog itself takes no memory.
    QVERIFY2(grownKiB < 2048, qPrintable(QString("%1 KiB").arg(grownKiB)));
#endif

    fixture::settle();
    QCOMPARE(readsOf(kClimateRead), size_t(2));
    QCOMPARE(readsOf(kSeatRead), size_t(1));
    QCOMPARE(ctrl.count("pdcchange"), 2);
    QCOMPARE(ctrl.count("acInfoStatusChanged"), 2);
    QCOMPARE(ctrl.count("acSeatInfoStatusChanged"), 1);

    // The last notification of each kind.
    QCOMPARE(m_ctrl->property("iPDCZoneFLStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iPDCZoneFRStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPDCZoneFLMStatus").toInt(), 3);
    QCOMPARE(m_ctrl->property("iPDCZoneFRMStatus").toInt(), 4);
    QCOMPARE(m_ctrl->property("iPDCZoneAStatus").toInt(), 5);  // code(1, 3)
    QCOMPARE(m_ctrl->property("iPDCZoneBStatus").toInt(), 11); // code(2, 4)
    QCOMPARE(m_ctrl->property("iPDCZoneRLStatus").toInt(), 0);
    QCOMPARE(m_ctrl->property("iPDCZoneRLMStatus").toInt(), 4);
    QCOMPARE(m_ctrl->property("iPDCZoneRRStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPDCZoneRRMStatus").toInt(), 0);
    QCOMPARE(m_ctrl->property("iPDCZoneCStatus").toInt(), 15); // code(0, 4)
    QCOMPARE(m_ctrl->property("iPDCZoneDStatus").toInt(), 7);  // code(2, 0)
    QCOMPARE(m_ctrl->property("iBlowerStatus").toInt(), 5);
    QCOMPARE(m_ctrl->property("iAirModeStatus").toInt(), 3);
    QCOMPARE(m_ctrl->property("iDriverTempStatus").toInt(), 50);
    QCOMPARE(m_ctrl->property("iPassengerTempStatus").toInt(), 33);
    QCOMPARE(m_ctrl->property("iSyncStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), 0); // the unit was reported on last
    QCOMPARE(m_ctrl->property("iDriverHeatStatus").toInt(), 0);
    QCOMPARE(m_ctrl->property("iPassengerHeatStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iDriverVentStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPassengerVentStatus").toInt(), 3);
    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

QTEST_GUILESS_MAIN(tst_Backlog)
#include "tst_backlog.moc"
