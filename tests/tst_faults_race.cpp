// Notifications racing with registerCallBack(): worker threads keep sending
// PDC frames, climate control unit states, reverse camera states and connection
// states while the owning thread attaches again and again, each time with a
// different vehicle coding (which moves the front sensors in the frame). Under
// ThreadSanitizer this is the check that attachment and the callback threads
// share nothing unguarded; afterwards the controller must show exactly the last
// frames, decoded with the last coding, and have lost no notification (those
// that found a delivery of their kind pending are taken by it).

#include <QtTest>

#include <atomic>

#include "plugin_fixture.h"

namespace {

std::vector<uint8_t> coding(int variant) {
    std::vector<uint8_t> r(24, 0);
    r[6] = static_cast<uint8_t>(variant << 5);
    return r;
}

} // namespace

class tst_FaultsRace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void notificationsDuringRegisterCallBack_data();
    void notificationsDuringRegisterCallBack();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_FaultsRace::initTestCase() {
    sim::reset();
    sim::setDebugCapture(false);
    sim::setReply(sim::codes::kIgnition, {1});
    sim::setReply(sim::codes::kPdcStatus, std::vector<uint8_t>(18, 0));
    sim::setReply(sim::codes::kClimateStatus, std::vector<uint8_t>(25, 0));
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    QTRY_COMPARE(m_ctrl->getIgnitionDate(), 1);
    sim::clearLog(); // the constructor's ignition poll, made before attachment
}

void tst_FaultsRace::notificationsDuringRegisterCallBack_data() {
    QTest::addColumn<int>("finalVariant");
    QTest::newRow("ends with the no-LIN coding") << 1;
    QTest::newRow("ends with a LIN coding") << 5;
}

void tst_FaultsRace::notificationsDuringRegisterCallBack() {
    QFETCH(int, finalVariant);
    const int frames = 3000;
    const int registrations = 60;

    int cvbs = 0, frontConn = 0, acInfo = 0;
    QObject counters; // the connections end with this row, whatever way it ends
    connect(m_ctrl, &CACCtrl::cvbsStatusChanged, &counters, [&] { ++cvbs; });
    connect(m_ctrl, &CACCtrl::pdcFrontConnEvent, &counters, [&](int) { ++frontConn; });
    connect(m_ctrl, &CACCtrl::acInfoStatusChanged, &counters, [&] { ++acInfo; });

    std::atomic<int> running{4};
    sim::post(1, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, {1, 1, 2, 0, 3, 4, 1, 1, 2, 3, 4, 0});
        --running;
    });
    sim::post(2, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyCoreRpc(sim::codes::kPdcRearFrame,
                               {uint8_t(i % 4), uint8_t(i % 3), 0, 1, 2});
        --running;
    });
    sim::post(3, [&] {
        for (int i = 0; i < frames; ++i) {
            sim::notifyCoreRpc(sim::codes::kUnitChanged, {uint8_t(i % 2)});
            sim::notifyVideo(2, static_cast<uint8_t>(i % 3));
        }
        --running;
    });
    sim::post(4, [&] {
        for (int i = 0; i < frames; ++i)
            sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, i % 2);
        --running;
    });

    int registered = 0;
    while (running.load() > 0 || registered < registrations) {
        if (registered < registrations) {
            sim::setReply(sim::codes::kCoding, coding(registered % 2 ? 1 : 3));
            m_ctrl->registerCallBack(); // reverse read: one more cvbs signal each time
            ++registered;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_ctrl->property("iPDCZoneAStatus");
        m_ctrl->property("iCcuOffStatus");
        sim::clearRecords();
    }

    // Quiet now: the last coding, then one last frame of each side.
    sim::waitIdle();
    fixture::settle();
    sim::setReply(sim::codes::kCoding, coding(finalVariant));
    m_ctrl->registerCallBack();
    ++registered;
    // No-LIN fields at bytes 0, 1, 2, 4, 5; LIN fields at bytes 5 to 9.
    sim::notifyCoreRpc(sim::codes::kPdcFrontFrame, {1, 2, 1, 9, 4, 0, 0, 1, 2, 3, 4, 0},
                       sim::Delivery::WorkerThread);
    sim::notifyCoreRpc(sim::codes::kPdcRearFrame, {1, 2, 3, 0, 1}, sim::Delivery::WorkerThread);
    fixture::settle();

    // Each start-up's reverse read is received at once; the workers' notifications
    // at most once each (beyond a kind's bound the newest waiting one takes them).
    QVERIFY2(cvbs >= registered && cvbs <= frames + registered, qPrintable(QString::number(cvbs)));
    QVERIFY2(frontConn >= 1 && frontConn <= frames, qPrintable(QString::number(frontConn)));
    // Unit states that found a read pending only updated the state it reads.
    QVERIFY2(acInfo >= 1 && acInfo <= frames, qPrintable(QString::number(acInfo)));
    QCOMPARE(m_ctrl->property("iCcuOffStatus").toInt(), 0); // the last state sent: on
    if (finalVariant == 1) {
        // fl 2, fr 1, flm 4, frm 0 (byte 3 is not read)
        QCOMPARE(m_ctrl->property("iPDCZoneFLStatus").toInt(), 2);
        QCOMPARE(m_ctrl->property("iPDCZoneFRStatus").toInt(), 1);
        QCOMPARE(m_ctrl->property("iPDCZoneFLMStatus").toInt(), 4);
        QCOMPARE(m_ctrl->property("iPDCZoneFRMStatus").toInt(), 0);
        QCOMPARE(m_ctrl->property("iPDCZoneAStatus").toInt(), 11); // code(2, 4)
        QCOMPARE(m_ctrl->property("iPDCZoneBStatus").toInt(), 2);  // code(1, 0)
    } else {
        // system 0 (byte 5) turns the front side off; the record holds bytes 5 to 9.
        QCOMPARE(m_ctrl->getPDCFrontSystemStatus(), 0);
        QCOMPARE(m_ctrl->property("iPDCZoneFLStatus").toInt(), 0);
        const pdc_f_t f = CACLib::instance()->getPdcFrontInfoChanged();
        QCOMPARE(f.frontSystemStatus, 0);
        QCOMPARE(f.flStatus, 0);
        QCOMPARE(f.frStatus, 1);
        QCOMPARE(f.flmStatus, 2);
        QCOMPARE(f.frmStatus, 3);
    }
    QCOMPARE(m_ctrl->property("iPDCZoneRLStatus").toInt(), 2);
    QCOMPARE(m_ctrl->property("iPDCZoneRLMStatus").toInt(), 3);
    QCOMPARE(m_ctrl->property("iPDCZoneRRStatus").toInt(), 0);
    QCOMPARE(m_ctrl->property("iPDCZoneRRMStatus").toInt(), 1);
    QCOMPARE(m_ctrl->property("iPDCZoneCStatus").toInt(), 10); // code(2, 3)
    QCOMPARE(m_ctrl->property("iPDCZoneDStatus").toInt(), 12); // code(0, 1)
    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

QTEST_GUILESS_MAIN(tst_FaultsRace)
#include "tst_faults_race.moc"
