// Routing of core RPC notifications by opcode, delivered on the calling thread
// and from a simulator worker thread; what runs on the owning thread.

#include <QtTest>

#include "plugin_fixture.h"
#include "signal_recorder.h"

// Sends core RPC notifications through the simulator, on the calling thread or a worker thread,
// and checks where each opcode leads. One recorder listens to the bridge and one to the
// controller, while the simulator records the reads that follow. Together they show which signals
// come out, in what order and on which thread. The remaining cases check that the unit state byte
// decides ccuOffStatus, and that opcodes without a route are still traced. All cases use the one
// controller started in initTestCase.
Q_DECLARE_METATYPE(sim::Delivery)

namespace {
const uint16_t kClimateRead = sim::codes::kClimateStatus;
const uint16_t kSeatRead = sim::codes::kSeatStatus;

// Builds a reply in which only the temperatures and byte 12 are set; the rest are 0.
std::vector<uint8_t> climateReply(int ccuOffByte) {
    std::vector<uint8_t> r(25, 0);
    r[9] = 40; // driver temperature inside its range
    r[10] = 40;
    r[12] = static_cast<uint8_t>(ccuOffByte);
    return r;
}
} // namespace

class tst_Dispatch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void routing_data();
    void routing();
    void ccuStateDecidesCcuOff_data();
    void ccuStateDecidesCcuOff();
    void everyNotificationIsTraced();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_Dispatch::initTestCase() {
    sim::reset();
    // The constructor's ignition poll fails before the client is attached and
    // is retried every 100 ms until one succeeds; those reads must not land
    // inside a row, so the retry is let succeed and awaited here.
    sim::setReply(sim::codes::kIgnition, fixture::bytes({1}));
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    QVERIFY(sim::hasCoreRpcCallback());
    // The signal comes from a timed retry, so it needs a running event loop. wait() provides that
    // for up to five seconds.
    QSignalSpy polled(m_ctrl, SIGNAL(ignitionStateChange(bool)));
    QVERIFY(polled.wait(5000));
    fixture::settle();
}

void tst_Dispatch::init() {
    // Keeps a row from living on the climate reply of the row before it; the rows that need one
    // load it themselves.
    sim::clearReply(kClimateRead);
    sim::clearRecords();
    sim::clearLog();
}

void tst_Dispatch::routing_data() {
    QTest::addColumn<sim::Delivery>("delivery");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<int>("byte0");
    QTest::addColumn<QStringList>("bridgeSignals");
    QTest::addColumn<QStringList>("ctrlSignals"); // those that must appear
    QTest::addColumn<QStringList>("reads");       // core RPC reads that must follow

    const QList<QPair<const char*, sim::Delivery>> deliveries = {
        {"calling thread", sim::Delivery::CallingThread},
        {"worker thread", sim::Delivery::WorkerThread}};
    for (const auto& d : deliveries) {
        // Returns the new row by reference so that the columns can be streamed into it. The
        // delivery name is added to the tag to tell the two runs of an opcode apart.
        auto row = [&](const QString& what) -> QTestData& {
            return QTest::newRow(qPrintable(QString("%1, %2").arg(what, d.first)));
        };
        // On the calling thread the bridge's own slot runs inside the emission,
        // so the recorder, connected after that slot, sees the read's signal first.
        const bool nested = d.second == sim::Delivery::CallingThread;
        // For 1884 on the calling thread the list is acInfoChanged, then acCallbackgetACInfo. From
        // the worker the slot is queued to the owning thread, so the notification's signal is
        // recorded first and the read's signal second.
        const auto order = [nested](const char* notify, const char* read) {
            return nested ? QStringList{read, notify} : QStringList{notify, read};
        };
        row("1884 climate") << d.second << int(sim::codes::kClimateChanged) << 0
                            << order("acCallbackgetACInfo", "acInfoChanged")
                            << QStringList{"acInfoStatusChanged"}
                            << QStringList{fixture::readCall(sim::codes::kClimateStatus)};
        row("1841 seat") << d.second << int(sim::codes::kSeatChanged) << 0
                         << order("acCallbackgetACSeatInfo", "acSeatInfoChanged")
                         << QStringList{"acSeatInfoStatusChanged"}
                         << QStringList{fixture::readCall(sim::codes::kSeatStatus)};
        // The byte has no influence on the route: 0, 1 and 255 all lead to one climate read. Its
        // effect on ccuOffStatus is checked in ccuStateDecidesCcuOff.
        for (int b : {0, 1, 255})
            row(QString("1953 ccu byte %1").arg(b))
                << d.second << int(sim::codes::kUnitChanged) << b
                << order("acCallbackgetACInfo", "acInfoChanged")
                << QStringList{"acInfoStatusChanged"}
                << QStringList{fixture::readCall(sim::codes::kClimateStatus)};
        row("1900 front pdc") << d.second << int(sim::codes::kPdcFrontFrame) << 0
                              << QStringList{"pdcFrontInfoChanged"} << QStringList{"pdcDisable"}
                              << QStringList{};
        row("1901 rear pdc") << d.second << int(sim::codes::kPdcRearFrame) << 0
                             << QStringList{"pdcRearInfoChanged"}
                             << QStringList{"pdcOff", "pdcchange(0,0)"} << QStringList{};
        // 200 is above 127, so the row would fail if the byte were taken as signed on its way to
        // the signals.
        row("2336 view 200") << d.second << int(sim::codes::kAvmViewChanged) << 200
                             << QStringList{"avmViewsDataChanged(200)"}
                             << QStringList{"avmViewsChanged(200)"} << QStringList{};
        for (int kind = 4; kind <= 9; ++kind) {
            // Of the kinds 4 to 9, only 5, 6 and 9 are passed on. For 4, 7 and 8 the empty lists
            // demand that no signal appears at all.
            const bool asked = kind == 5 || kind == 6 || kind == 9;
            row(QString("1576 kind %1").arg(kind))
                << d.second << int(sim::codes::kVersionQuery) << kind
                << (asked ? QStringList{QString("lineVer(%1)").arg(kind)} : QStringList{})
                << (asked ? QStringList{QString("lineToolVer(%1)").arg(kind)} : QStringList{})
                << QStringList{};
        }
        // 1883 is the opcode used to read the climate status. Arriving as a notification, it must
        // cause neither a signal nor a read.
        row("1883 ignored") << d.second << int(sim::codes::kClimateStatus) << 0 << QStringList{}
                            << QStringList{} << QStringList{};
    }
}

void tst_Dispatch::routing() {
    QFETCH(sim::Delivery, delivery);
    QFETCH(int, opcode);
    QFETCH(int, byte0);
    QFETCH(QStringList, bridgeSignals);
    QFETCH(QStringList, ctrlSignals);
    QFETCH(QStringList, reads);

    sim::setReply(kClimateRead, climateReply(0));
    sim::setReply(kSeatRead, {0, 1, 1, 1, 1});
    // The recorders are made after the set-up and live for one row, so they hold only what this
    // notification causes.
    SignalRecorder bridge(CACLib::instance());
    SignalRecorder ctrl(m_ctrl);

    sim::notifyCoreRpc(static_cast<uint16_t>(opcode), fixture::bytes({byte0}), delivery);
    fixture::settle();

    // The bridge's signals must match in full and in order. The controller may emit more than the
    // listed ones, unless the list is empty, in which case it must stay silent.
    QCOMPARE(bridge.calls(), bridgeSignals);
    for (const QString& s : ctrlSignals)
        QVERIFY2(ctrl.calls().contains(s), qPrintable(ctrl.calls().join(' ')));
    if (ctrlSignals.isEmpty())
        QVERIFY2(ctrl.calls().isEmpty(), qPrintable(ctrl.calls().join(' ')));

    // Whatever the delivery, the controller's slots and the reads behind the
    // climate notifications run on the owning thread.
    for (const SignalRecorder::Entry& e : ctrl.entries())
        QCOMPARE(e.thread, QThread::currentThread());
    QStringList made;
    for (const sim::Record& r : sim::records("core_rpc_get_info")) {
        made << QString("core_rpc_get_info:%1").arg(r.opcode);
        QVERIFY(r.thread == std::this_thread::get_id());
    }
    // Compares the full list, so a second read or one with another opcode fails the row as well.
    QCOMPARE(made, reads);
    if (delivery == sim::Delivery::WorkerThread) {
        for (const SignalRecorder::Entry& e : bridge.entries()) {
            // Only the bridge's own reads emit on the owning thread.
            const bool fromRead = e.name == "acInfoChanged" || e.name == "acSeatInfoChanged";
            // The two sides must agree: a signal from a read has to come from the owning thread,
            // any other signal from a different one. With 1884, acInfoChanged belongs to the first
            // group and acCallbackgetACInfo to the second.
            QVERIFY2((e.thread == QThread::currentThread()) == fromRead, qPrintable(e.name));
        }
    }
}

void tst_Dispatch::ccuStateDecidesCcuOff_data() {
    QTest::addColumn<int>("byte0");
    QTest::addColumn<int>("ccuOff");
    // With the unit off every climate read reports ccuOffStatus 1.
    QTest::newRow("state byte 0") << 0 << 1;
    QTest::newRow("state byte 1") << 1 << 0;
    QTest::newRow("state byte 255") << 255 << 0;
}

void tst_Dispatch::ccuStateDecidesCcuOff() {
    QFETCH(int, byte0);
    QFETCH(int, ccuOff);
    // Byte 12 is 0 in each row, so the 1 expected for state byte 0 can only come from the unit
    // being off.
    sim::setReply(kClimateRead, climateReply(0));
    sim::notifyCoreRpc(sim::codes::kUnitChanged, fixture::bytes({byte0}),
                       sim::Delivery::WorkerThread);
    fixture::settle();
    QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), ccuOff);
}

void tst_Dispatch::everyNotificationIsTraced() {
    // Mixes routed opcodes with two that lead nowhere, 1883 and 0x1234, since the trace must not
    // depend on the routing.
    for (int opcode : {int(sim::codes::kClimateChanged), int(sim::codes::kPdcFrontFrame),
                       int(sim::codes::kClimateStatus), 0x1234})
        sim::notifyCoreRpc(static_cast<uint16_t>(opcode), fixture::bytes({0}));
    fixture::settle();
    const QStringList traces = fixture::debugLines(2000, 4).filter("acCallback");
    // The text is compared letter for letter, including the spelling "opecode" and the four hex
    // digits; 1884 appears as 0x075c.
    QCOMPARE(traces,
             (QStringList{"acCallback opecode = 0x075c\n", "acCallback opecode = 0x076c\n",
                          "acCallback opecode = 0x075b\n", "acCallback opecode = 0x1234\n"}));
}

// Runs with a core application object only: the event loop is needed for queued calls, a display
// is not.
QTEST_GUILESS_MAIN(tst_Dispatch)
#include "tst_dispatch.moc"
