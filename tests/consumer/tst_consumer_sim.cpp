// An integrator's test: the plug-in linked like the VR client links it, the
// vehicle played by the installed simulator.

#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include "ACCtrl.h"
#include "sim_control.h"

class tst_ConsumerSim : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void vrCommandReachesTheVehicle();
    void reverseNotificationShowsCamera();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

namespace {
int g_result = -1;
void completed(void*, int result) {
    g_result = result;
}
} // namespace

void tst_ConsumerSim::initTestCase() {
    sim::reset();
    CreateAppControl(m_engine.rootContext(), QStringLiteral("acCtrl"), completed, nullptr);
    QCOMPARE(g_result, 1);
    m_ctrl = CMultileton<CACCtrl>::instance();
    QCOMPARE(m_engine.rootContext()->contextProperty("acCtrl").value<QObject*>(),
             static_cast<QObject*>(m_ctrl));
    QVERIFY(sim::hasCoreRpcCallback());
}

// The VR client's climate record goes out as one 25-byte climate command.
void tst_ConsumerSim::vrCommandReachesTheVehicle() {
    sim::clearRecords();
    ac_setInfo_t info = *m_ctrl->getACInfoForVr();
    info.blowerLevelStatus = 5;
    m_ctrl->setACInfoForVR(info, 2);

    std::vector<sim::Record> sent;
    for (const sim::Record& r : sim::records("core_rpc_send_command"))
        if (r.opcode == sim::codes::kClimateCommand)
            sent.push_back(r);
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].bytes.size(), size_t(25));
    QCOMPARE(int(sent[0].bytes[2]), 5);
}

// Reverse with a camera signal, notified by the video service, shows as the
// camera state. The client connects by the signal's name and, as Qt 5 code
// usually does, by member pointer, which links against the signal itself and
// the meta-object.
void tst_ConsumerSim::reverseNotificationShowsCamera() {
    QSignalSpy on(m_ctrl, SIGNAL(cvbsStatusOn()));
    QSignalSpy onByPointer(m_ctrl, &CACCtrl::cvbsStatusOn);
    int seen = 0;
    const QMetaObject::Connection c =
        connect(m_ctrl, &CACCtrl::cvbsStatusOn, this, [&seen] { ++seen; });
    QVERIFY(c);
    QCOMPARE(qobject_cast<CACCtrl*>(static_cast<QObject*>(m_ctrl)), m_ctrl);
    sim::setReverseStatus(1);
    sim::notifyVideo(2, 1);
    QTRY_COMPARE(on.count(), 1);
    QCOMPARE(onByPointer.count(), 1);
    QCOMPARE(seen, 1);
    QVERIFY(disconnect(c));
    QCOMPARE(m_ctrl->property("iCVBSStatus").toInt(), 1);
}

QTEST_MAIN(tst_ConsumerSim)
#include "tst_consumer_sim.moc"
