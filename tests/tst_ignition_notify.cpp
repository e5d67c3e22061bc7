// Clamp power notifications: the controller's signals in order, on the owning
// thread, and what QML receives as canState.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include "plugin_fixture.h"
#include "signal_recorder.h"

using fixture::bytes;

// One plug-in instance serves the whole class: initTestCase starts it and waits for the ignition
// poll to end, so that no retry mixes with the notifications. The tests then push clamp power
// values in through sim::notifyCommon and read the outcome from the recorder, getIgnitionDate, the
// trace log or a QML handler. Recordings are emptied before each test and data row, but the
// controller's stored state carries over.
class tst_IgnitionNotify : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void notification_data();
    void notification();
    void sameStateTwice();
    void bridgeSignal();
    void qmlSeesWhereTheStateCameFrom();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    QTimer* m_timer = nullptr;
    SignalRecorder* m_rec = nullptr;
};

void tst_IgnitionNotify::initTestCase() {
    sim::reset();
    // Set before the plug-in starts, because polling begins with the controller; without a good
    // reply the timer would keep retrying.
    sim::setReply(sim::codes::kIgnition, bytes({1}));
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    m_timer = m_ctrl->findChild<QTimer*>();
    QVERIFY(m_timer != nullptr);
    QTRY_VERIFY(!m_timer->isActive()); // the first retry succeeds
    QVERIFY(sim::hasCommonCallback(APP_COMM_ID_CLAMP_POWER));
    // Created after the poll has ended, so the poll's own ignitionStateChange(false) is not
    // recorded.
    m_rec = new SignalRecorder(m_ctrl);
}

void tst_IgnitionNotify::init() {
    sim::clearRecords();
    sim::clearLog();
    m_rec->clear();
}

void tst_IgnitionNotify::notification_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("worker");
    QTest::addColumn<QStringList>("signalsSeen");

    // State 0 alone expects the extra signal, and expects it first. The argument true marks a
    // notification; a poll sends false.
    const QStringList off{"notifyIgnStateForAbox", "ignitionStateChange(true)"};
    const QStringList other("ignitionStateChange(true)");
    QTest::newRow("off") << 0 << false << off;
    QTest::newRow("acc") << 1 << false << other;
    QTest::newRow("on") << 2 << false << other;
    QTest::newRow("crank") << 3 << false << other;
    QTest::newRow("unknown value, not filtered") << 77 << false << other;
    QTest::newRow("off from a client thread") << 0 << true << off;
    QTest::newRow("on from a client thread") << 2 << true << other;
}

void tst_IgnitionNotify::notification() {
    QFETCH(int, state);
    QFETCH(bool, worker);
    QFETCH(QStringList, signalsSeen);

    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, state,
                      worker ? sim::Delivery::WorkerThread : sim::Delivery::CallingThread);
    fixture::settle();

    QCOMPARE(m_rec->calls(), signalsSeen);
    // Holds for the worker rows too: a notification raised on a client thread must still reach the
    // recorder on the test's thread.
    for (const SignalRecorder::Entry& e : m_rec->entries())
        QCOMPARE(e.thread, QThread::currentThread());
    // No row uses -100, so a call that failed to fill in the result could not pass as a state.
    int stored = -100;
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "getIgnitionDate", Q_RETURN_ARG(int, stored)));
    QCOMPARE(stored, state);

    const QStringList traces = fixture::debugLines(2000, 4);
    // The source line number is matched loosely, so moving the trace does not break the test,
    // while the state must match exactly, as in "state = 77".
    const QRegularExpression re(
        QString("^\\[func ignitionStateChangeslot\\]---\\[line \\d+\\]---state = %1\n$")
            .arg(state));
    QVERIFY2(traces.size() == 1 && re.match(traces.first()).hasMatch(),
             qPrintable(traces.join("")));

    // A notification reads nothing and does not restart the poll.
    QCOMPARE(fixture::callTrail(), QStringList());
    QVERIFY(!m_timer->isActive());
}

// A repeated state is not collapsed: two offs give four signals. There is no settle here, so
// delivery on the calling thread must be complete when notifyCommon returns.
void tst_IgnitionNotify::sameStateTwice() {
    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, 0);
    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, 0);
    QCOMPARE(m_rec->calls(), QStringList({"notifyIgnStateForAbox", "ignitionStateChange(true)",
                                          "notifyIgnStateForAbox", "ignitionStateChange(true)"}));
}

// The bridge's signal carries the state beside the flag, so crank arrives as 3 and true.
void tst_IgnitionNotify::bridgeSignal() {
    QSignalSpy spy(CACLib::instance(), SIGNAL(ignitionStateChange(int, bool)));
    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, APP_COM_CLAMP_POWER_CRANK);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first(), QVariantList({3, true}));
}

// The handler reads the state while the signal is being delivered, so the controller must store it
// before emitting. Each signal adds two entries to seen: true, 2 from the notification, then
// false, 0 from the poll.
void tst_IgnitionNotify::qmlSeesWhereTheStateCameFrom() {
    QQmlComponent component(&m_engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property var seen: []\n"
                      "    property Connections c: Connections {\n"
                      "        target: acCtrl\n"
                      "        function onIgnitionStateChange(canState) {\n"
                      "            seen = seen.concat([canState, acCtrl.getIgnitionDate()])\n"
                      "        }\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> obj(component.create());
    QVERIFY2(obj, qPrintable(component.errorString()));

    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, APP_COM_CLAMP_POWER_ON);
    // A poll made by hand, as a retry would make it.
    sim::setReply(sim::codes::kIgnition, bytes({0}));
    m_ctrl->acGetIgntionState();

    QCOMPARE(obj->property("seen").toList(), QVariantList({true, 2, false, 0}));
}

QTEST_MAIN(tst_IgnitionNotify)
#include "tst_ignition_notify.moc"
