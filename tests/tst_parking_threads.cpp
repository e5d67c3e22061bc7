// PDC, connection and reverse notifications from the simulator's worker
// threads: what reaches the controller runs on the owning thread, and records
// written on the callback threads are only ever copied whole.

#include <QtTest>

#include <atomic>

#include "signal_recorder.h"
#include "tst_parking_common.h"

using namespace parking;

namespace {

// Every field of a pattern frame carries the same value, accepted by every set:
// a copy whose fields differ was torn.
bool isPatternOrFinal(const pdc_f_t& f, const pdc_f_t& final) {
    const bool pattern = f.frontSystemStatus == f.flStatus && f.flStatus == f.frStatus &&
                         f.frStatus == f.flmStatus && f.flmStatus == f.frmStatus &&
                         f.frmStatus >= 0 && f.frmStatus <= 2;
    const bool last = f.frontSystemStatus == final.frontSystemStatus &&
                      f.flStatus == final.flStatus && f.frStatus == final.frStatus &&
                      f.flmStatus == final.flmStatus && f.frmStatus == final.frmStatus;
    return (pattern || last) && f.pdcCoding == 1;
}

bool isPatternOrFinal(const pdc_r_t& r, const pdc_r_t& final) {
    const bool pattern = r.rearSystemStatus == r.rlStatus && r.rlStatus == r.rlmStatus &&
                         r.rlmStatus == r.rrStatus && r.rrStatus == r.rrmStatus &&
                         r.rrmStatus >= 0 && r.rrmStatus <= 2;
    const bool last = r.rearSystemStatus == final.rearSystemStatus &&
                      r.rlStatus == final.rlStatus && r.rlmStatus == final.rlmStatus &&
                      r.rrStatus == final.rrStatus && r.rrmStatus == final.rrmStatus;
    return pattern || last;
}

std::vector<uint8_t> frontPattern(int v) {
    return frontFrame(1, {v, v, v, v, v});
}
std::vector<uint8_t> rearPattern(int v) {
    return rearFrame({v, v, v, v, v});
}

int prop(QObject* o, const char* name) {
    return o->property(name).toInt();
}

} // namespace

class tst_ParkingThreads : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void frameFromWorker_data();
    void frameFromWorker();
    void connAndReverseFromWorker();
    void stress();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_ParkingThreads::initTestCase() {
    sim::reset();
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

void tst_ParkingThreads::init() {
    reattach(m_ctrl, kCodingByteNoLin);
}

void tst_ParkingThreads::frameFromWorker_data() {
    QTest::addColumn<bool>("front");
    QTest::newRow("front") << true;
    QTest::newRow("rear") << false;
}

void tst_ParkingThreads::frameFromWorker() {
    QFETCH(bool, front);
    SignalRecorder bridge(CACLib::instance());
    SignalRecorder ctrl(m_ctrl);
    if (front)
        sim::notifyCoreRpc(kFrontOpcode, frontFrame(1, {1, 1, 2, 3, 4}),
                           sim::Delivery::WorkerThread);
    else
        sim::notifyCoreRpc(kRearOpcode, rearFrame({1, 0, 4, 2, 0}), sim::Delivery::WorkerThread);
    fixture::settle();

    QCOMPARE(bridge.names(), QStringList{front ? "pdcFrontInfoChanged" : "pdcRearInfoChanged"});
    QVERIFY(bridge.entries()[0].thread != QThread::currentThread());
    QVERIFY2(ctrl.names().contains("pdcchange"), qPrintable(ctrl.calls().join(' ')));
    for (const SignalRecorder::Entry& e : ctrl.entries())
        QCOMPARE(e.thread, QThread::currentThread());
    if (front)
        QCOMPARE(prop(m_ctrl, "iPDCZoneBStatus"), 11);
    else
        QCOMPARE(prop(m_ctrl, "iPDCZoneCStatus"), 15);
}

void tst_ParkingThreads::connAndReverseFromWorker() {
    SignalRecorder ctrl(m_ctrl);
    sim::notifyCommon(APP_COMM_ID_PDC_REAR_CONN, APP_COM_CONN_STS_CONNECTED,
                      sim::Delivery::WorkerThread);
    sim::notifyCommon(APP_COMM_ID_H_PDC_FRONT_CONN, APP_COM_CONN_STS_FAULT,
                      sim::Delivery::WorkerThread);
    sim::notifyVideo(2, 2, sim::Delivery::WorkerThread);
    sim::notifyVideo(2, 0, sim::Delivery::WorkerThread);
    fixture::settle();
    QCOMPARE(ctrl.calls(),
             (QStringList{"pdcRearConnEvent(1)", "highPdcFrontConnEvent(0)", "cvbsStatusOn",
                          "cvbsStatusChanged", "cvbsStatusOff", "cvbsStatusChanged"}));
    for (const SignalRecorder::Entry& e : ctrl.entries())
        QCOMPARE(e.thread, QThread::currentThread());
    // The handlers ran on the worker; the slots on the owning thread.
    const QStringList handlers = fixture::debugLines(2011, 2);
    QCOMPARE(handlers.size(), 4);
}

// Front and rear frames from two workers at full speed, connection and video
// notifications from two more, while the owning thread copies the records,
// re-reads the PDC status and runs the queued slots.
void tst_ParkingThreads::stress() {
    const int frames = 10000;
    sim::setDebugCapture(false); // keep the log from growing with every frame
    sim::setReply(kStatusOpcode, std::vector<uint8_t>(18, 2)); // pattern 2 on both sides
    const pdc_f_t finalFront{1, 1, 2, 3, 4, 1};
    const pdc_r_t finalRear{1, 0, 4, 2, 0};

    QSignalSpy changes(m_ctrl, SIGNAL(pdcchange(int, int)));
    QSignalSpy conn(m_ctrl, SIGNAL(pdcFrontConnEvent(int)));
    QSignalSpy cvbs(m_ctrl, SIGNAL(cvbsStatusChanged()));
    std::atomic<int> running{4};
    sim::post(1, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyCoreRpc(kFrontOpcode, frontPattern(i % 3));
        --running;
    });
    sim::post(2, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyCoreRpc(kRearOpcode, rearPattern(i % 3));
        --running;
    });
    sim::post(3, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, i % 2);
        --running;
    });
    sim::post(4, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyVideo(2, static_cast<uint8_t>(i % 3));
        --running;
    });

    int copies = 0;
    int statusReads = 0;
    QString torn;
    while (running.load() > 0) {
        const pdc_f_t f = CACLib::instance()->getPdcFrontInfoChanged();
        const pdc_r_t r = CACLib::instance()->getPdcRearInfoChanged();
        ++copies;
        if (torn.isEmpty() && !isPatternOrFinal(f, finalFront))
            torn = "front " + str(f);
        if (torn.isEmpty() && !isPatternOrFinal(r, finalRear))
            torn = "rear " + str(r);
        if (copies % 64 == 0) {
            m_ctrl->getPDCInfo();
            ++statusReads;
            QCoreApplication::processEvents();
        }
    }
    sim::waitIdle();

    // The last frames of each side, still from the workers.
    sim::post(1, [] { sim::notifyCoreRpc(kFrontOpcode, frontFrame(1, {1, 1, 2, 3, 4})); });
    sim::post(2, [] { sim::notifyCoreRpc(kRearOpcode, rearFrame({1, 0, 4, 2, 0})); });
    fixture::settle();
    sim::setDebugCapture(true);

    QVERIFY2(torn.isEmpty(), qPrintable(torn));
    QVERIFY2(copies > 0, qPrintable(QString::number(copies)));
    QCOMPARE(str(CACLib::instance()->getPdcFrontInfoChanged()), str(finalFront));
    QCOMPARE(str(CACLib::instance()->getPdcRearInfoChanged()), str(finalRear));
    // Every status read and each of the last two frames reached a slot: one
    // pdcchange each. A frame that found a delivery of its side pending only
    // updated the record that delivery copies.
    QVERIFY2(
        changes.count() >= 2 + 2 * statusReads &&
            changes.count() <= 2 * (frames + 1) + 2 * statusReads,
        qPrintable(QString("%1 pdcchange, %2 status reads").arg(changes.count()).arg(statusReads)));
    // The workers may outrun this thread by more than a kind's bound of
    // waiting deliveries; then the newest waiting one took the later states.
    QVERIFY2(conn.count() >= 1 && conn.count() <= frames,
             qPrintable(QString::number(conn.count())));
    QVERIFY2(cvbs.count() >= 1 && cvbs.count() <= frames,
             qPrintable(QString::number(cvbs.count())));
    QCOMPARE(conn.last().at(0).toInt(), (frames - 1) % 2);

    QCOMPARE(prop(m_ctrl, "iPDCZoneAStatus"), 5);
    QCOMPARE(prop(m_ctrl, "iPDCZoneBStatus"), 11);
    QCOMPARE(prop(m_ctrl, "iPDCZoneCStatus"), 15);
    QCOMPARE(prop(m_ctrl, "iPDCZoneDStatus"), 7);
    QCOMPARE(prop(m_ctrl, "iPDCZoneFRMStatus"), 4);
    QCOMPARE(prop(m_ctrl, "iPDCZoneRLMStatus"), 4);
    QCOMPARE(changes.last().at(0).toInt(), 1);
    QCOMPARE(changes.last().at(1).toInt(), 1);
}

QTEST_MAIN(tst_ParkingThreads)
#include "tst_parking_threads.moc"
