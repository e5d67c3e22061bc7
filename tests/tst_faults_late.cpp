// Callbacks that arrive after CACLib::destroyInstance(). The services still
// hold the plug-in's callbacks; each goes through CACLib::instance(), which
// makes a new bridge that is attached to nothing, and is handled there.
//
// The controller keeps its pointer to the destroyed bridge (it is never meant
// to outlive it), so this binary stops touching the controller once the bridge
// is gone: it only listens to its signals, which must stay silent.

#include <QtTest>

#include "plugin_fixture.h"
#include "signal_recorder.h"

// The bridge's destructor leaves its read-back timer alive (it neither stops
// nor deletes it), so once the bridge is destroyed that QTimer is unreachable.
// Only this binary destroys the bridge; the entry covers nothing else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:CACLib::CACLib\n";
}

Q_DECLARE_METATYPE(sim::Delivery)

namespace {

// One late callback of each kind and what the new bridge makes of it.
struct Late {
    const char* name;
    std::function<void(sim::Delivery)> send;
    QStringList bridgeSignals; // emitted by the new bridge
    QStringList errors;        // error lines of the unattached bridge
};

std::vector<Late> lates() {
    using D = sim::Delivery;
    return {
        {"climate 1884",
         [](D d) { sim::notifyCoreRpc(sim::codes::kClimateChanged, {}, d); },
         {"acCallbackgetACInfo"},
         {"CACLib::getACInfo(),m_rpc_info = 0\n"}},
        {"seat 1841",
         [](D d) { sim::notifyCoreRpc(sim::codes::kSeatChanged, {}, d); },
         {"acCallbackgetACSeatInfo"},
         {"CACLib::getACSeatInfo(),m_rpc_info = 0\n"}},
        {"ccu 1953",
         [](D d) { sim::notifyCoreRpc(sim::codes::kUnitChanged, {1}, d); },
         {"acCallbackgetACInfo"},
         {"CACLib::getACInfo(),m_rpc_info = 0\n"}},
        {"front pdc 1900",
         [](D d) {
             sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, {0, 0, 0, 0, 0, 1, 1, 2, 3, 4}, d);
         },
         {"pdcFrontInfoChanged"},
         {}},
        {"rear pdc 1901",
         [](D d) {
             sim::notifyCoreRpc(sim::codes::kPdcRearFrame, {1, 2, 4, 1, 3}, d);
         },
         {"pdcRearInfoChanged"},
         {}},
        {"view 2336",
         [](D d) { sim::notifyCoreRpc(sim::codes::kAvmViewChanged, {200}, d); },
         {"avmViewsDataChanged(200)"},
         {}},
        {"version query 1576",
         [](D d) { sim::notifyCoreRpc(sim::codes::kVersionQuery, {6}, d); },
         {"lineVer(6)"},
         {}},
        {"reverse", [](D d) { sim::notifyVideo(2, 1, d); }, {"cvbsOn(1)"}, {}},
        {"clamp power",
         [](D d) { sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, 0, d); },
         {"ignitionStateChange(0,true)"},
         {}},
        {"pdc front connection",
         [](D d) { sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, 1, d); },
         {"pdcFrontConnStatusChanged(1)"},
         {}},
        {"high pdc rear connection",
         [](D d) { sim::notifyCommon(APP_COMM_ID_H_PDC_REAR_CONN, 2, d); },
         {"highPdcRearConnStatusChanged(0)"},
         {}},
    };
}

} // namespace

class tst_FaultsLate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondDestroyLogsMissingBridge();
    void lateCallback_data();
    void lateCallback();
    void newBridgeKeepsTheLateFrames();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    std::unique_ptr<SignalRecorder> m_ctrlSignals;
};

void tst_FaultsLate::initTestCase() {
    sim::reset();
    sim::setReply(sim::codes::kIgnition, {1});
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    // Nothing of the controller may run on its own later: the ignition poll ends
    // with its first answer, and no page timer has been started.
    QTRY_COMPARE(m_ctrl->getIgnitionDate(), 1);
    m_ctrlSignals.reset(new SignalRecorder(m_ctrl));

    CACLib::destroyInstance();
    sim::clearLog();
}

void tst_FaultsLate::secondDestroyLogsMissingBridge() {
    CACLib::destroyInstance();
    QCOMPARE(fixture::errorLines(), QStringList{"CACLib::destroyInstance(),m_instance = 0\n"});
    sim::clearLog();
}

void tst_FaultsLate::lateCallback_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<sim::Delivery>("delivery");
    const std::vector<Late> all = lates();
    for (auto d : {sim::Delivery::CallingThread, sim::Delivery::WorkerThread})
        for (int i = 0; i < static_cast<int>(all.size()); ++i)
            QTest::newRow(qPrintable(
                QString("%1, %2")
                    .arg(all[i].name)
                    .arg(d == sim::Delivery::CallingThread ? "calling thread" : "worker thread")))
                << i << d;
}

void tst_FaultsLate::lateCallback() {
    QFETCH(int, index);
    QFETCH(sim::Delivery, delivery);
    const Late late = lates()[index];

    // The first late callback of the run creates the new bridge on this thread;
    // later ones find it.
    late.send(sim::Delivery::CallingThread);
    fixture::settle();
    sim::clearLog();

    SignalRecorder bridge(CACLib::instance());
    late.send(delivery);
    fixture::settle();
    QCOMPARE(bridge.calls(), late.bridgeSignals);
    QCOMPARE(fixture::errorLines(), late.errors);
    QVERIFY2(m_ctrlSignals->calls().isEmpty(), qPrintable(m_ctrlSignals->calls().join(' ')));
    QCOMPARE(CACLib::instance()->thread(), QThread::currentThread());
}

// The new bridge decodes with its own, default coding: the LIN layout.
void tst_FaultsLate::newBridgeKeepsTheLateFrames() {
    sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, {0, 0, 0, 0, 0, 1, 2, 0, 4, 3},
                       sim::Delivery::WorkerThread);
    sim::notifyCoreRpc(sim::codes::kPdcRearFrame, {3, 1, 2, 7, 0}, sim::Delivery::WorkerThread);
    fixture::settle();
    const pdc_f_t f = CACLib::instance()->getPdcFrontInfoChanged();
    QCOMPARE(f.frontSystemStatus, 1);
    QCOMPARE(f.flStatus, 2);
    QCOMPARE(f.frStatus, 0);
    QCOMPARE(f.flmStatus, 4);
    QCOMPARE(f.frmStatus, 3);
    QCOMPARE(int(f.pdcCoding), 0);
    const pdc_r_t r = CACLib::instance()->getPdcRearInfoChanged();
    QCOMPARE(r.rearSystemStatus, 3);
    QCOMPARE(r.rlStatus, 1);
    QCOMPARE(r.rlmStatus, 2);
    QCOMPARE(r.rrStatus, 7);
    QCOMPARE(r.rrmStatus, 0);
    QVERIFY2(m_ctrlSignals->calls().isEmpty(), qPrintable(m_ctrlSignals->calls().join(' ')));
}

QTEST_GUILESS_MAIN(tst_FaultsLate)
#include "tst_faults_late.moc"
