// The simulated vehicle misbehaving on cue, seen from the real plug-in: raw
// notifications of any opcode and length, reads answering an error code or a
// short frame, video and settings notifications out of turn, and a service that
// detaches and comes back. Every fault also reaches the vehicle's listener, which
// is what the host's trace prints.

#include <QQmlEngine>
#include <QtTest>

#include <memory>

#include "plugin_fixture.h"
#include "signal_recorder.h"
#include "sim_control.h"
#include "vehicle.h"

namespace v = sim::vehicle;
using fixture::settle;

namespace {

// What the vehicle told its listener, as the trace would show it.
class Seen : public v::Listener {
public:
    // The vehicle delivers from a worker thread, so each callback takes the mutex before it
    // appends to its list.
    void notifying(const v::Notification& n) override {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back(n);
    }
    // Keeps the reply's length rather than its bytes, which is enough to tell a full frame from a
    // cut or empty one.
    void answered(uint16_t opcode, const std::vector<uint8_t>& reply, int result) override {
        std::lock_guard<std::mutex> lock(mutex);
        answers.push_back({opcode, reply.size(), result});
    }
    void serviceChanged(sim::Service service, bool up) override {
        std::lock_guard<std::mutex> lock(mutex);
        services.push_back({service, up});
    }
    struct Answer {
        uint16_t opcode;
        size_t size;
        int result;
    };
    // One mutex guards all three lists. It is not recursive, so a test must not hold it while it
    // makes the plug-in read from the vehicle.
    std::mutex mutex;
    std::vector<v::Notification> notes;
    std::vector<Answer> answers;
    std::vector<std::pair<sim::Service, bool>> services;
};

} // namespace

// The controller is started once and shared by all tests, while vehicle, listener and signal
// recorder are replaced before each one. State kept inside the controller therefore carries over
// from test to test.
class tst_SimFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rawNotifications_data();
    void rawNotifications();
    void readFaults_data();
    void readFaults();
    void videoNotifications_data();
    void videoNotifications();
    void clampOutOfTurn();
    void serviceDetachesAndComesBack_data();
    void serviceDetachesAndComesBack();
    void queuedAnswers_data();
    void queuedAnswers();
    void replayAnnouncesNothingOfItsOwn();

private:
    QQmlEngine m_engine;
    // Held as a plain QObject: the tests call it by method name through the meta-object.
    QObject* m_ctrl = nullptr;
    // The simulator and the vehicle work with raw pointers to these objects, so init() and
    // cleanup() have to detach them before they are replaced.
    std::unique_ptr<v::Vehicle> m_vehicle;
    std::unique_ptr<Seen> m_seen;
    std::unique_ptr<SignalRecorder> m_signals;
};

void tst_SimFaults::initTestCase() {
    // The vehicle is made the responder before the plug-in starts, so that reads during start-up
    // already have someone to answer them.
    m_vehicle.reset(new v::Vehicle(sim::Delivery::WorkerThread));
    sim::setResponder(m_vehicle.get());
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

void tst_SimFaults::init() {
    // Detaching comes first, then settle() lets pending work finish. Replacing the vehicle while
    // it was still the responder would leave the simulator with a dangling pointer.
    sim::setResponder(nullptr);
    settle();
    sim::reset();
    m_vehicle.reset(new v::Vehicle(sim::Delivery::WorkerThread));
    m_seen.reset(new Seen);
    // The listener is set before the vehicle becomes the responder, so no answer can slip past it.
    m_vehicle->setListener(m_seen.get());
    sim::setResponder(m_vehicle.get());
    // Created last, so signals raised by the reset above are not counted in the test.
    m_signals.reset(new SignalRecorder(m_ctrl));
}

// Pending deliveries are drained while recorder and listener still exist. The listener is then
// detached because the vehicle lives on until the next init(), and at the end m_seen is destroyed
// before m_vehicle, members being destroyed in reverse order.
void tst_SimFaults::cleanup() {
    settle();
    m_signals.reset();
    m_vehicle->setListener(nullptr);
}

void tst_SimFaults::rawNotifications_data() {
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<QString>("signal"); // expected signal; "" for none at all
    // The limit itself must be accepted and limit + 1 refused, so the two version query rows pin
    // the boundary from both sides.
    const int limit = static_cast<int>(sim::kMaxNotifyPayload);
    QTest::newRow("AVM view, one byte")
        << int(sim::codes::kAvmViewChanged) << 1 << 3 << "avmViewsChanged(3)";
    QTest::newRow("version query at the limit")
        << int(sim::codes::kVersionQuery) << limit << 9 << "lineToolVer(9)";
    // With size 0 the first byte is not used. An empty payload is still a valid notification and
    // must raise its signal.
    QTest::newRow("empty climate change")
        << int(sim::codes::kClimateChanged) << 0 << 0 << "acInfoStatusChanged";
    // The vehicle sends an unknown opcode like any other and the listener sees it; it is the
    // plug-in that must stay silent.
    QTest::newRow("opcode nobody knows") << 0xFFFF << 2 << 1 << "";
    QTest::newRow("one byte past the limit")
        << int(sim::codes::kVersionQuery) << limit + 1 << 9 << "";
}

void tst_SimFaults::rawNotifications() {
    QFETCH(int, opcode);
    QFETCH(int, size);
    QFETCH(int, firstByte);
    QFETCH(QString, signal);
    // All bytes are zero except the first, which is the value the expected signal shows, as in
    // "avmViewsChanged(3)".
    std::vector<uint8_t> payload(static_cast<size_t>(size), 0);
    if (size > 0)
        payload[0] = static_cast<uint8_t>(firstByte);
    // The same condition decides both the expected return value and which half of the checks runs.
    const bool fits = static_cast<size_t>(size) <= sim::kMaxNotifyPayload;
    std::string error;
    QCOMPARE(m_vehicle->notifyRaw(static_cast<uint16_t>(opcode), payload, &error), fits);
    settle();
    if (!fits) {
        // Refused with the limit named, and nothing reached the plug-in.
        QVERIFY2(error.find(std::to_string(sim::kMaxNotifyPayload)) != std::string::npos,
                 error.c_str());
        QVERIFY(m_seen->notes.empty());
        QVERIFY2(m_signals->calls().isEmpty(), qPrintable(m_signals->calls().join(' ')));
        return;
    }
    QVERIFY(error.empty());
    QCOMPARE(m_seen->notes.size(), size_t(1));
    QCOMPARE(m_seen->notes[0].code, unsigned(opcode));
    QCOMPARE(m_seen->notes[0].payload.size(), size_t(size));
    // A known opcode only has to raise its signal among possible others, whereas an unknown one
    // must raise none whatsoever.
    if (signal.isEmpty())
        QVERIFY2(m_signals->calls().isEmpty(), qPrintable(m_signals->calls().join(' ')));
    else
        QVERIFY2(m_signals->calls().contains(signal), qPrintable(m_signals->calls().join(' ')));
}

void tst_SimFaults::readFaults_data() {
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QByteArray>("method"); // an invokable or slot that reads opcode
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("errorLine");
    // A nonzero result means the read fails and delivers no bytes, so the length column matters
    // only in the rows whose result is 0. The error line includes its newline, as it is compared
    // with the whole logged text.
    QTest::newRow("ignition read answers -5")
        << int(sim::codes::kIgnition) << QByteArray("ignitionSlot") << -5 << -1
        << "CACLib::acGetIgnitinoState(),ret = -5\n";
    // A short frame with result 0 counts as a successful read: the plug-in is expected to log no
    // error for it.
    QTest::newRow("PDC status cut to 4 bytes")
        << int(sim::codes::kPdcStatus) << QByteArray("getPDCInfo") << 0 << 4 << "";
    QTest::newRow("PDC status cut to nothing")
        << int(sim::codes::kPdcStatus) << QByteArray("getPDCInfo") << 0 << 0 << "";
}

void tst_SimFaults::readFaults() {
    QFETCH(int, opcode);
    QFETCH(QByteArray, method);
    QFETCH(int, result);
    QFETCH(int, length);
    QFETCH(QString, errorLine);
    const uint16_t op = static_cast<uint16_t>(opcode);
    // The last argument limits the fault to one read, which the two rounds below rely on.
    m_vehicle->setReadFault(op, result, length, 1);
    // The first read meets the fault, the second the healthy unit again.
    for (int round = 0; round < 2; ++round) {
        // Cleared in each round, so that the error of the faulty read is not found again in the
        // healthy one.
        sim::clearLog();
        QVERIFY(QMetaObject::invokeMethod(m_ctrl, method.constData()));
        settle();
        // Taken after settle() and released at the end of each round. Held over the next
        // invokeMethod, it would block answered(), which needs the same mutex.
        std::lock_guard<std::mutex> lock(m_seen->mutex);
        // Exactly one answer per round: a read that fails or comes back short must not be repeated
        // by the plug-in.
        QCOMPARE(m_seen->answers.size(), size_t(round + 1));
        const Seen::Answer& a = m_seen->answers.back();
        QCOMPARE(a.opcode, op);
        const bool faulty = round == 0;
        QCOMPARE(a.result, faulty ? result : 0);
        const size_t full = sim::replySize(op);
        // In round 0, result -5 gives 0 bytes, and result 0 with length 4 gives 4. In round 1 the
        // fault is used up and the full reply size is expected.
        const size_t expected = !faulty ? full : result != 0 ? 0 : size_t(length);
        QCOMPARE(a.size, expected);
        const QStringList errors = fixture::errorLines();
        if (faulty && !errorLine.isEmpty())
            QVERIFY2(errors.contains(errorLine), qPrintable(errors.join('|')));
        else
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join('|')));
    }
}

void tst_SimFaults::videoNotifications_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    // Status 2 still counts as reverse being on, although there is no camera signal.
    QTest::newRow("reverse, no signal")
        << 2 << 2 << QStringList{"cvbsStatusOn", "cvbsStatusChanged"};
    // An undefined status is treated as off rather than ignored, and the change signal is still
    // raised.
    QTest::newRow("reverse status the service never defines")
        << 2 << 200 << QStringList{"cvbsStatusOff", "cvbsStatusChanged"};
    QTest::newRow("another kind is not the reverse status") << 7 << 1 << QStringList{};
}

void tst_SimFaults::videoNotifications() {
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    m_vehicle->notifyVideo(kind, status);
    settle();
    QCOMPARE(m_seen->notes.size(), size_t(1));
    QCOMPARE(m_seen->notes[0].service, sim::Service::Video);
    QCOMPARE(m_seen->notes[0].code, unsigned(kind));
    QCOMPARE(m_seen->notes[0].value, status);
    // Names are compared as a complete, ordered list, so an additional signal or a swapped order
    // fails, and the row of kind 7 requires silence.
    QCOMPARE(m_signals->names(), expected);
    // The gear itself did not move.
    QCOMPARE(m_vehicle->state().reverse, false);
}

// Pins which source each view follows when they disagree: the signal carries true, the getter
// returns the notified off value, and the vehicle's own state remains on.
void tst_SimFaults::clampOutOfTurn() {
    // The notification says the clamp is off while the unit still reads "on".
    m_vehicle->notifyCommon(APP_COMM_ID_CLAMP_POWER, APP_COM_CLAMP_POWER_OFF);
    settle();
    QVERIFY2(m_signals->calls().contains("ignitionStateChange(true)"),
             qPrintable(m_signals->calls().join(' ')));
    int shown = -1;
    QMetaObject::invokeMethod(m_ctrl, "getIgnitionDate", Q_RETURN_ARG(int, shown));
    QCOMPARE(shown, int(APP_COM_CLAMP_POWER_OFF));
    QCOMPARE(m_vehicle->state().clampPower, int(APP_COM_CLAMP_POWER_ON));
}

// Each service is paired with a signal that poke() can raise only through that service.
void tst_SimFaults::serviceDetachesAndComesBack_data() {
    QTest::addColumn<int>("service");
    QTest::addColumn<QString>("signal");
    QTest::newRow("core") << int(sim::Service::CoreRpc) << "lineToolVer(9)";
    QTest::newRow("video") << int(sim::Service::Video) << "cvbsStatusOn";
    QTest::newRow("common") << int(sim::Service::Common) << "pdcFrontConnEvent(1)";
}

void tst_SimFaults::serviceDetachesAndComesBack() {
    QFETCH(int, service);
    QFETCH(QString, signal);
    const sim::Service s = static_cast<sim::Service>(service);
    // Sends one notification through the service under test and waits for it to arrive, so the
    // same stimulus can be compared with the service down and up.
    auto poke = [&] {
        switch (s) {
        case sim::Service::CoreRpc:
            m_vehicle->lineToolQuery(9);
            break;
        case sim::Service::Video:
            m_vehicle->notifyVideo(APPV4L_NOTIFY_REVERSE_STATUS, APPV4L_REVERSE_ON_WITH_SIGNAL);
            break;
        default:
            m_vehicle->notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, APP_COM_CONN_STS_CONNECTED);
            break;
        }
        settle();
    };
    m_vehicle->setServiceUp(s, false);
    QVERIFY(!sim::serviceUp(s));
    poke();
    // Only the service's own signal has to be absent; others do not matter here.
    QVERIFY2(!m_signals->calls().contains(signal), qPrintable(m_signals->calls().join(' ')));
    // A read of the detached core service fails without reaching the vehicle.
    const size_t answers = m_seen->answers.size();
    // The PDC status is a core read. With core detached the count of answers stays as it was; with
    // video or common detached core still works, and the count grows by exactly one.
    QMetaObject::invokeMethod(m_ctrl, "getPDCInfo");
    settle();
    QCOMPARE(m_seen->answers.size(), s == sim::Service::CoreRpc ? answers : answers + 1);

    // The test does not register the callbacks again, so the second poke proves that notifications
    // resume once the service is back.
    m_vehicle->setServiceUp(s, true);
    poke();
    QVERIFY2(m_signals->calls().contains(signal), qPrintable(m_signals->calls().join(' ')));
    // One entry for going down and one for coming up, in that order; pokes and reads must not add
    // any.
    QCOMPARE(m_seen->services.size(), size_t(2));
    QCOMPARE(m_seen->services[0], std::make_pair(s, false));
    QCOMPARE(m_seen->services[1], std::make_pair(s, true));
}

// The main function may precede the remaining test bodies, since the class above already declares
// them.
QTEST_MAIN(tst_SimFaults)
void tst_SimFaults::queuedAnswers_data() {
    QTest::addColumn<QByteArray>("method"); // an invokable that reads and returns the value
    QTest::addColumn<int>("kind");          // 0 core RPC, 1 connection states, 2 BSW system
    QTest::newRow("ignition, core RPC 1954") << QByteArray("getIgnitionDate") << 0;
    QTest::newRow("front PDC connection") << QByteArray("getPdcFrontConnState") << 1;
    QTest::newRow("BSW system information") << QByteArray("getBswSysInfo") << 2;
}

void tst_SimFaults::queuedAnswers() {
    QFETCH(QByteArray, method);
    QFETCH(int, kind);
    // Puts one answer into the queue that the row's getter reads from. For connection states the
    // value goes into the second of the five places, the one getPdcFrontConnState returns.
    auto push = [kind](int value) {
        if (kind == 0)
            sim::pushReply(sim::codes::kIgnition, {static_cast<uint8_t>(value)});
        else if (kind == 1)
            sim::pushConnStates({0, value, 0, 0, 0});
        else
            sim::pushBswSysInfo(value);
    };
    // One call must use up exactly one queued answer, otherwise the sequence checked below would
    // shift.
    auto read = [&] {
        if (kind == 0) // the poll stores what it read; the getter shows it
            QMetaObject::invokeMethod(m_ctrl, "ignitionSlot");
        // Stays at -100 if the method cannot be invoked, so a failed call does not pass for an
        // answer.
        int shown = -100;
        QMetaObject::invokeMethod(m_ctrl, method.constData(), Q_RETURN_ARG(int, shown));
        return shown;
    };
    // Read before anything is queued, to have a value to compare with once the queue is empty.
    const int own = read(); // the vehicle's own answer
    // Two different values show the order: first in, first out gives 7 and then 3.
    push(7);
    push(3);
    // Queued answers go first, in order; then the vehicle answers again.
    QCOMPARE(read(), 7);
    QCOMPARE(read(), 3);
    QCOMPARE(read(), own);
}

void tst_SimFaults::replayAnnouncesNothingOfItsOwn() {
    m_vehicle->setReplay(true);
    QVERIFY(m_vehicle->replaying());
    // These three calls change or query the vehicle as in normal operation, but during replay none
    // of them may notify. Outside replay, lineToolQuery(9) raises lineToolVer(9).
    m_vehicle->setReverse(true);
    m_vehicle->setPdcSystem(v::kFront, v::kPdcActive);
    m_vehicle->lineToolQuery(9);
    settle();
    QVERIFY(m_seen->notes.empty());
    QVERIFY2(m_signals->calls().isEmpty(), qPrintable(m_signals->calls().join(' ')));
    // A read nobody queued fails; a queued one answers; raw lines still speak.
    int shown = -100;
    QMetaObject::invokeMethod(m_ctrl, "ignitionSlot");
    QMetaObject::invokeMethod(m_ctrl, "getIgnitionDate", Q_RETURN_ARG(int, shown));
    // The failed poll leaves -1 in the getter. That differs from the initial -100, which would
    // mean the getter was never called.
    QCOMPARE(shown, -1);
    sim::pushReply(sim::codes::kIgnition, {2});
    QMetaObject::invokeMethod(m_ctrl, "ignitionSlot");
    QMetaObject::invokeMethod(m_ctrl, "getIgnitionDate", Q_RETURN_ARG(int, shown));
    QCOMPARE(shown, 2);
    // Queued before registerCallBack, because a queued status announces nothing by itself. The
    // test sends no video notification, yet expects cvbsStatusOn after the registration.
    sim::pushReverseStatus(APPV4L_REVERSE_ON_WITH_SIGNAL);
    // Raw notifications are exempt from the replay silence, so the recorded traffic itself can
    // still be played.
    QVERIFY(m_vehicle->notifyRaw(sim::codes::kVersionQuery, {9}));
    QMetaObject::invokeMethod(m_ctrl, "registerCallBack");
    settle();
    QVERIFY2(m_signals->calls().contains("lineToolVer(9)"),
             qPrintable(m_signals->calls().join(' ')));
    QVERIFY2(m_signals->calls().contains("cvbsStatusOn"), qPrintable(m_signals->calls().join(' ')));
    m_vehicle->setReplay(false);
}

#include "tst_sim_faults.moc"
