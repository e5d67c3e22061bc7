// Notifications from service threads, of every kind the services send, with
// the owning thread idle and with it stalled. Idle, every notification is
// delivered in order with its own state, however close together they come.
// Stalled, each kind keeps at most delivery::kBound deliveries waiting; further
// notifications only replace the newest waiting state, so after the stall the
// kind delivers exactly the bound and its last delivery shows the last state,
// and resident memory does not grow with the number of notifications.
//
// AC_BACKLOG_EVENTS sets the number of notifications of the mixed stall
// (default 1000000).

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "logic/delivery_queue.h"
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
const uint16_t kView = sim::codes::kAvmViewChanged, kLineTool = sim::codes::kVersionQuery;
const int kBound = static_cast<int>(delivery::kBound);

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

// PDC frames (no-LIN layout): side on with sensors 1, 2, 3, 4, or off.
const std::vector<uint8_t> kFrontOn = {1, 1, 2, 0, 3, 4};
const std::vector<uint8_t> kFrontOff = {0, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kRearOn = {1, 1, 1, 1, 1};
const std::vector<uint8_t> kRearOff = {0, 0, 0, 0, 0};

// One kind of notification: how the i-th of a stream is sent (on a service
// thread), which controller signals mark its delivery, and how a delivery of
// the i-th reads there. Replies of reads are queued before the stream.
struct Kind {
    const char* name;
    std::function<void(int i)> send;
    QStringList marks;
    std::function<QString(int i)> expected;
    std::function<void(int i)> reply; // the status the read for the i-th answers
};

QString shownBy(CACCtrl* ctrl, const SignalRecorder::Entry& e) {
    if (e.name == "acInfoStatusChanged")
        return QString("blower %1 ccuOff %2")
            .arg(ctrl->property("iBlowerStatus").toInt())
            .arg(ctrl->property("iCcuOffStatus").toInt());
    if (e.name == "acSeatInfoStatusChanged")
        return QString("passenger heat %1").arg(ctrl->property("iPassengerHeatStatus").toInt());
    if (e.name == "ignitionStateChange")
        return QString("ignition %1").arg(ctrl->getIgnitionDate());
    QStringList args;
    for (const QVariant& a : e.args)
        args << a.toString();
    return args.isEmpty() ? e.name : QString("%1(%2)").arg(e.name, args.join(','));
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"1900 front",
         [](int i) { sim::notifyCoreRpc(kFront, i % 2 == 0 ? kFrontOn : kFrontOff); },
         {"pdcchange"},
         [](int i) { return QString("pdcchange(0,%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"1901 rear",
         [](int i) { sim::notifyCoreRpc(kRear, i % 2 == 0 ? kRearOn : kRearOff); },
         {"pdcchange"},
         [](int i) { return QString("pdcchange(%1,0)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"1884 climate",
         [](int) { sim::notifyCoreRpc(kClimateNote, {}); },
         {"acInfoStatusChanged"},
         [](int i) { return QString("blower %1 ccuOff 0").arg(i % 8); },
         [](int i) { sim::pushReply(kClimateRead, climateReply(i % 8, 1, 40, 40, 0)); }},
        // Byte 12 of the reply says on; the state of each notification decides.
        {"1953 unit",
         [](int i) { sim::notifyCoreRpc(kCcuNote, {uint8_t(i % 2 == 0 ? 1 : 0)}); },
         {"acInfoStatusChanged"},
         [](int i) { return QString("blower 2 ccuOff %1").arg(i % 2 == 0 ? 0 : 1); },
         [](int) { sim::pushReply(kClimateRead, climateReply(2, 1, 40, 40, 0)); }},
        {"1841 seat",
         [](int) { sim::notifyCoreRpc(kSeatNote, {}); },
         {"acSeatInfoStatusChanged"},
         [](int i) { return QString("passenger heat %1").arg(i % 4); },
         [](int i) {
             sim::pushReply(kSeatRead, {0, uint8_t(i % 4), 0, 0, 0});
         }},
        {"52 front conn",
         [](int i) { sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, i % 2 == 0 ? 1 : 0); },
         {"pdcFrontConnEvent"},
         [](int i) { return QString("pdcFrontConnEvent(%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"53 rear conn",
         [](int i) { sim::notifyCommon(APP_COMM_ID_PDC_REAR_CONN, i % 2 == 0 ? 1 : 0); },
         {"pdcRearConnEvent"},
         [](int i) { return QString("pdcRearConnEvent(%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"54 high front conn",
         [](int i) { sim::notifyCommon(APP_COMM_ID_H_PDC_FRONT_CONN, i % 2 == 0 ? 1 : 0); },
         {"highPdcFrontConnEvent"},
         [](int i) { return QString("highPdcFrontConnEvent(%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"55 high rear conn",
         [](int i) { sim::notifyCommon(APP_COMM_ID_H_PDC_REAR_CONN, i % 2 == 0 ? 1 : 0); },
         {"highPdcRearConnEvent"},
         [](int i) { return QString("highPdcRearConnEvent(%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        // The service registers no callback for the two BSW states; called as it would.
        {"bsw 1",
         [](int i) {
             setting_commom_bsw_1_callback(
                 i % 2 == 0 ? APP_COM_CONN_STS_CONNECTED : APP_COM_CONN_STS_DISCONNECTED, nullptr);
         },
         {"bsw1statusChangedEvent"},
         [](int i) { return QString("bsw1statusChangedEvent(%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"bsw sys",
         [](int i) {
             setting_commom_bsw_sys_callback(i % 2 == 0 ? APP_COM_BSW_SYS_ON : APP_COM_BSW_SYS_OFF,
                                             nullptr);
         },
         {"bswSysInfoChangeEvent"},
         [](int i) { return QString("bswSysInfoChangeEvent(%1)").arg(i % 2 == 0 ? 1 : 0); },
         nullptr},
        {"video reverse",
         [](int i) { sim::notifyVideo(2, uint8_t(i % 3)); },
         {"cvbsStatusOn", "cvbsStatusOff"},
         [](int i) { return QString(i % 3 == 0 ? "cvbsStatusOff" : "cvbsStatusOn"); },
         nullptr},
        {"2336 view",
         [](int i) { sim::notifyCoreRpc(kView, {uint8_t(200 + i % 50)}); },
         {"avmViewsChanged"},
         [](int i) { return QString("avmViewsChanged(%1)").arg(200 + i % 50); },
         nullptr},
        {"45 clamp power",
         [](int i) { sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, i % 4); },
         {"ignitionStateChange"},
         [](int i) { return QString("ignition %1").arg(i % 4); },
         nullptr},
        {"1576 line tool",
         [](int i) {
             sim::notifyCoreRpc(kLineTool, {uint8_t(i % 3 == 0 ? 5 : i % 3 == 1 ? 6 : 9)});
         },
         {"lineToolVer"},
         [](int i) {
             return QString("lineToolVer(%1)").arg(i % 3 == 0 ? 5 : i % 3 == 1 ? 6 : 9);
         },
         nullptr},
    };
    return all;
}

// Sends notifications first..first+count-1 of kind k from worker 1, in one go.
void sendFromWorker(const Kind& k, int first, int count) {
    sim::post(1, [&k, first, count] {
        for (int i = first; i < first + count; ++i)
            k.send(i);
    });
}

// Counts, on the emitting thread, the bridge signals that queue a delivery.
struct Emissions {
    std::atomic<int> front{0}, rear{0}, climate{0}, seat{0}, conn{0}, video{0};
    QObject context;
    explicit Emissions(CACLib* bridge) {
        const auto count = [](std::atomic<int>& n) {
            return [&n] { n.fetch_add(1, std::memory_order_relaxed); };
        };
        const auto countInt = [](std::atomic<int>& n) {
            return [&n](int) { n.fetch_add(1, std::memory_order_relaxed); };
        };
        QObject::connect(bridge, &CACLib::pdcFrontInfoChanged, &context, count(front),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::pdcRearInfoChanged, &context, count(rear),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::acCallbackgetACInfo, &context, count(climate),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::acCallbackgetACSeatInfo, &context, count(seat),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::pdcFrontConnStatusChanged, &context, countInt(conn),
                         Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::cvbsOn, &context, countInt(video), Qt::DirectConnection);
        QObject::connect(bridge, &CACLib::cvbsOff, &context, count(video), Qt::DirectConnection);
    }
};

size_t readsOf(uint16_t opcode) {
    size_t n = 0;
    for (const sim::Record& r : sim::records("core_rpc_get_info"))
        n += r.opcode == opcode ? 1 : 0;
    return n;
}

// Answers the climate read and, during the first one, has a service thread
// send one more climate notification, which must get a read of its own.
class NotifyDuringRead : public sim::Responder {
public:
    bool read(uint16_t opcode, std::vector<uint8_t>& reply, int& result) override {
        if (opcode != kClimateRead)
            return false;
        if (reads++ == 0) {
            sim::post(2, [] { sim::notifyCoreRpc(kClimateNote, {}); });
            sim::waitIdle();
        }
        reply = climateReply(reads % 8, 1, 40, 40, 0);
        result = 0;
        return true;
    }
    int reads = 0;
};

} // namespace

Q_DECLARE_METATYPE(const Kind*)

class tst_Backlog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void idleOwnerGetsEveryNotification_data();
    void idleOwnerGetsEveryNotification();
    void backToBack_data();
    void backToBack();
    void stallFillsTheBoundThenCatchesUp_data();
    void stallFillsTheBoundThenCatchesUp();
    void notificationDuringTheClimateRead();
    void frameDuringThePdcPass();
    void ownerAndWorkerKeepTheirStates_data();
    void ownerAndWorkerKeepTheirStates();
    void stalledOwnerStaysBounded();

private:
    // n notifications of every kind from four workers, none of them a last one.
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
    // Both sides off and the unit on, on this thread: each row starts alike.
    sim::notifyCoreRpc(kFront, kFrontOff);
    sim::notifyCoreRpc(kRear, kRearOff);
    sim::notifyCoreRpc(kCcuNote, {1});
    fixture::settle();
    sim::clearRecords();
    sim::clearLog();
}

void tst_Backlog::cleanup() {
    sim::setResponder(nullptr);
    fixture::settle();
    // One-shot replies that a failed row left unread.
    sim::clearReply(kClimateRead);
    sim::clearReply(kSeatRead);
}

void tst_Backlog::sendMix(int n) {
    const auto& all = kinds();
    const int kWorkers = 4;
    for (int w = 1; w <= kWorkers; ++w)
        sim::post(w, [w, n, &all] {
            for (int i = w; i <= n; i += kWorkers)
                all[static_cast<size_t>(i) % all.size()].send(i / static_cast<int>(all.size()));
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
    const std::vector<uint8_t> payload = opcode == kFront  ? kFrontOn
                                         : opcode == kRear ? kRearOn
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

void tst_Backlog::backToBack_data() {
    QTest::addColumn<const Kind*>("kind");
    QTest::addColumn<int>("count");
    for (const Kind& k : kinds())
        for (int n : {2, 3})
            QTest::newRow(qPrintable(QString("%1 x%2").arg(k.name).arg(n))) << &k << n;
}

// Back to back from one service thread, the owning thread idle: one delivery
// each, in order, each with the state of its own notification.
void tst_Backlog::backToBack() {
    QFETCH(const Kind*, kind);
    QFETCH(int, count);
    QStringList seen, wanted;
    for (int i = 0; i < count; ++i) {
        wanted << kind->expected(i);
        if (kind->reply)
            kind->reply(i);
    }
    SignalRecorder ctrl(m_ctrl);
    ctrl.onSignal = [&](const SignalRecorder::Entry& e) {
        if (kind->marks.contains(e.name))
            seen << shownBy(m_ctrl, e);
    };
    sendFromWorker(*kind, 0, count);
    fixture::settle();

    QCOMPARE(seen, wanted);
    for (const SignalRecorder::Entry& e : ctrl.entries())
        QCOMPARE(e.thread, QThread::currentThread());
}

void tst_Backlog::stallFillsTheBoundThenCatchesUp_data() {
    QTest::addColumn<const Kind*>("kind");
    for (const Kind& k : kinds())
        QTest::newRow(k.name) << &k;
}

// The owning thread busy while a service thread sends more than the bound:
// once it runs again the kind delivers exactly the bound, in order, and the
// last delivery shows the last notification, which replaced the newest state.
void tst_Backlog::stallFillsTheBoundThenCatchesUp() {
    QFETCH(const Kind*, kind);
    // 41 more: the last state then differs from that of the newest queued one
    // in every kind's cycle of states.
    const int total = kBound + 41;
    QStringList wanted;
    for (int i = 0; i < kBound - 1; ++i)
        wanted << kind->expected(i);
    wanted << kind->expected(total - 1);
    if (kind->reply) // the reads answer as if the last notification's came last
        for (int i = 0; i < kBound; ++i)
            kind->reply(i == kBound - 1 ? total - 1 : i);

    QStringList seen;
    SignalRecorder ctrl(m_ctrl);
    ctrl.onSignal = [&](const SignalRecorder::Entry& e) {
        if (kind->marks.contains(e.name))
            seen << shownBy(m_ctrl, e);
    };
    sendFromWorker(*kind, 0, total);
    sim::waitIdle(); // this thread runs no event meanwhile
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join(' ')));
    fixture::settle();

    QCOMPARE(seen.size(), kBound);
    QCOMPARE(seen, wanted);
}

// The climate kind at its bound; during the first read after the stall a
// service thread sends one more notification. The kind took its state off
// the queue before the read, so the new one finds room: bound + 1 reads.
void tst_Backlog::notificationDuringTheClimateRead() {
    sim::clearReply(kClimateRead);
    NotifyDuringRead responder;
    sim::post(1, [] {
        for (int i = 0; i < kBound; ++i)
            sim::notifyCoreRpc(kClimateNote, {});
    });
    sim::waitIdle();
    sim::setResponder(&responder);
    SignalRecorder ctrl(m_ctrl);
    fixture::settle();
    fixture::settle();
    QCOMPARE(responder.reads, kBound + 1);
    QCOMPARE(ctrl.count("acInfoStatusChanged"), kBound + 1);
    QCOMPARE(m_ctrl->property("iBlowerStatus").toInt(), (kBound + 1) % 8);
}

// The same for the front PDC kind: a frame sent while the controller handles
// the first delivery after the stall gets a pass of its own, the last one.
void tst_Backlog::frameDuringThePdcPass() {
    sim::post(1, [] {
        for (int i = 0; i < kBound; ++i)
            sim::notifyCoreRpc(kFront, kFrontOff);
    });
    sim::waitIdle();
    QStringList passes;
    SignalRecorder ctrl(m_ctrl);
    ctrl.onSignal = [&](const SignalRecorder::Entry& e) {
        if (e.name != "pdcchange")
            return;
        if (passes.isEmpty()) {
            sim::post(2, [] { sim::notifyCoreRpc(kFront, kFrontOn); });
            sim::waitIdle();
        }
        passes << shownBy(m_ctrl, e);
    };
    fixture::settle();
    QCOMPARE(passes.size(), kBound + 1);
    QCOMPARE(passes.first(), QString("pdcchange(0,0)"));
    QCOMPARE(passes.last(), QString("pdcchange(0,1)"));
    QCOMPARE(m_ctrl->property("iPDCZoneBStatus").toInt(), 11); // code(2, 4)
}

void tst_Backlog::ownerAndWorkerKeepTheirStates_data() {
    QTest::addColumn<const Kind*>("kind");
    for (const Kind& k : kinds())
        if (QStringList{"2336 view", "1576 line tool", "45 clamp power"}.contains(k.name))
            QTest::newRow(k.name) << &k;
}

// A service thread's notification waits in its kind's queue while the owning
// thread sends one of the same kind itself: each delivery shows its own
// state, the owning thread's at once, the waiting one when the loop runs.
void tst_Backlog::ownerAndWorkerKeepTheirStates() {
    QFETCH(const Kind*, kind);
    QStringList seen;
    SignalRecorder ctrl(m_ctrl);
    ctrl.onSignal = [&](const SignalRecorder::Entry& e) {
        if (kind->marks.contains(e.name))
            seen << shownBy(m_ctrl, e);
    };
    sendFromWorker(*kind, 1, 1);
    sim::waitIdle(); // queued; this thread runs no event meanwhile
    kind->send(2);
    QCOMPARE(seen, QStringList{kind->expected(2)});
    fixture::settle();
    QCOMPARE(seen, (QStringList{kind->expected(2), kind->expected(1)}));
}

// A million notifications of every kind from four service threads while the
// owning thread is blocked for a second.
void tst_Backlog::stalledOwnerStaysBounded() {
    const int total = envInt("AC_BACKLOG_EVENTS", 1000000);
    // First use of the workers, of their allocators and of every kind's room,
    // outside the measurement.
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
    const std::vector<uint8_t> lastClimate = climateReply(5, 3, 50, 33, 1);
    const std::vector<uint8_t> lastSeat = {0, 1, 2, 3, 0};
    sim::post(1, [&lastClimate, &lastSeat] {
        sim::notifyCoreRpc(kFront, kFrontOn);
        sim::notifyCoreRpc(kRear, {1, 0, 4, 2, 0});
        sim::setReply(kClimateRead, lastClimate);
        sim::notifyCoreRpc(kClimateNote, {});
        sim::setReply(kSeatRead, lastSeat);
        sim::notifyCoreRpc(kSeatNote, {});
        sim::notifyCoreRpc(kCcuNote, {1});
        sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, 1);
        sim::notifyVideo(2, 2);
        sim::notifyCoreRpc(kView, {201});
    });
    sim::waitIdle();
    if (stall.elapsed() < 1000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 - stall.elapsed()));
    const long grownKiB = residentKiB() - before;
    qInfo("backlog: %d notifications sent in %lld ms of a %lld ms stall; deliveries queued: "
          "front %d, rear %d, climate and unit %d, seat %d, front connection %d, video %d; "
          "resident memory %+ld KiB",
          total + 10, static_cast<long long>(sentMs), static_cast<long long>(stall.elapsed()),
          emitted.front.load(), emitted.rear.load(), emitted.climate.load(), emitted.seat.load(),
          emitted.conn.load(), emitted.video.load(), grownKiB);

#ifndef AC_ASAN
    // Beyond the bound's own room: per kind, its bound of queued deliveries,
    // each a Qt call event with its argument copies and a state in the kind's
    // queue, 512 bytes at most on either word size. The warm-up took that room
    // once and the stall reuses it natively; under an emulator its own code
    // cache grows too. AddressSanitizer keeps freed blocks in quarantine, so
    // only other builds can show that the backlog itself takes no memory.
    const long roomKiB = static_cast<long>(kinds().size()) * kBound * 512 / 1024;
    QVERIFY2(grownKiB < roomKiB + 2048,
             qPrintable(QString("%1 KiB, room %2 KiB").arg(grownKiB).arg(roomKiB)));
#endif

    // Every kind received far more than its bound: the bound each, and the
    // climate read is asked for by the climate and the unit kinds.
    QCOMPARE(emitted.front.load(), kBound);
    QCOMPARE(emitted.rear.load(), kBound);
    QCOMPARE(emitted.climate.load(), 2 * kBound);
    QCOMPARE(emitted.seat.load(), kBound);
    QCOMPARE(emitted.conn.load(), kBound);
    QCOMPARE(emitted.video.load(), kBound);
    QCOMPARE(readsOf(kClimateRead) + readsOf(kSeatRead), size_t(0)); // nothing ran yet

    fixture::settle();
    QCOMPARE(readsOf(kClimateRead), size_t(2 * kBound));
    QCOMPARE(readsOf(kSeatRead), size_t(kBound));
    QCOMPARE(ctrl.count("pdcchange"), 2 * kBound);
    QCOMPARE(ctrl.count("acInfoStatusChanged"), 2 * kBound);
    QCOMPARE(ctrl.count("acSeatInfoStatusChanged"), kBound);
    QCOMPARE(ctrl.count("pdcFrontConnEvent"), kBound);
    QCOMPARE(ctrl.count("avmViewsChanged"), kBound);

    // The last notification of each kind.
    const QStringList calls = ctrl.calls();
    QCOMPARE(calls.filter("pdcFrontConnEvent").last(), QString("pdcFrontConnEvent(1)"));
    QCOMPARE(calls.filter("avmViewsChanged").last(), QString("avmViewsChanged(201)"));
    QCOMPARE(calls.filter(QRegularExpression("^cvbsStatusO")).last(), QString("cvbsStatusOn"));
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
