// BSW and PDC connection states: notifications from the simulated settings
// service to the controller's QML signals (reduced to 1/0), the six polls
// (passed on unchanged), setPdcState, and what each does without a handle.

#include <QQmlComponent>
#include <QtTest>

#include "signal_recorder.h"
#include "tst_parking_common.h"

using namespace parking;

namespace {

// Calls the method by name through the meta-object, so it must be invokable the way QML needs it.
// A result of -998 means the invocation itself failed, and -999 that it succeeded without writing
// a value. Both lie outside the values the tests expect, so neither passes for a service reply.
int invokeInt(QObject* o, const char* method) {
    int value = -999;
    const bool ok = QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(int, value));
    return ok ? value : -998;
}

} // namespace

// One engine and one controller serve all test functions. Isolation comes from init(), not from
// building new objects.
class tst_ParkingConn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void notification_data();
    void notification();
    void unregisteredEntries_data();
    void unregisteredEntries();
    void onlyFourConnIdsRegistered();
    void poll_data();
    void poll();
    void pollWithoutHandle_data();
    void pollWithoutHandle();
    void setPdcState();
    void setPdcStateWithoutHandle();
    void qmlEndToEnd();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

// Runs once. The simulator is reset before the plug-in starts, and a failed QVERIFY here makes Qt
// Test skip the test functions, so they can use m_ctrl without a null check.
void tst_ParkingConn::initTestCase() {
    sim::reset();
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

// Qt Test calls this before each test function and each data row. The tests that detach the common
// service depend on it: setPdcState() runs after pollWithoutHandle() and needs the handle back.
void tst_ParkingConn::init() {
    reattach(m_ctrl, kCodingByteNoLin);
}

void tst_ParkingConn::notification_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QStringList>("traces2011"); // levels 2 and 8, in order

    // The path of one notification: the registered id, the exported entry, the CACLib handler with
    // the field it prints, the controller slot and the QML signal. The names are compared
    // literally with trace text, so their spelling has to match the plug-in's, "commom" included.
    struct Chain {
        int id;
        const char* entry;
        const char* handler;
        const char* field;
        const char* slot;
        const char* signal;
    };
    const Chain chains[] = {
        {52, "setting_commom_pdc_front_conn_callback", "notifyAppCommonpdcfrontconnCallBack",
         "pdc_front_conn_sts", "pdcFrontConnSlot", "pdcFrontConnEvent"},
        {53, "setting_commom_pdc_rear_conn_callback", "notifyAppCommonpdcrearconnCallBack",
         "pdc_rear_conn_sts", "pdcRearConnSlot", "pdcRearConnEvent"},
        {54, "setting_commom_h_pdc_front_conn_callback", "notifyAppCommonHighpdcfrontconnCallBack",
         "h_pdc_front_conn_sts", "highPdcFrontConnSlot", "highPdcFrontConnEvent"},
        {55, "setting_commom_h_pdc_rear_conn_callback", "notifyAppCommonHighpdcrearconnCallBack",
         "h_pdc_rear_conn_sts", "highPdcRearConnSlot", "highPdcRearConnEvent"},
    };
    // Only status 1 counts as connected. The values 2 and 5 prove that other non-zero states give
    // 0 and are not treated as true.
    for (const Chain& c : chains)
        for (int status : {1, 0, 2, 5}) {
            const int flag = status == 1 ? 1 : 0;
            // The handler trace keeps the raw status while the signal carries the flag: id 52 with
            // status 5 expects "pdc_front_conn_sts = 5" but pdcFrontConnEvent(0).
            QTest::addRow("id %d status %d", c.id, status)
                << c.id << status << QString("%1(%2)").arg(c.signal).arg(flag)
                << QStringList{
                       QString("%1()\n").arg(c.entry),
                       QString("CACLib::%1(),%2 = %3\n").arg(c.handler, c.field).arg(status),
                       QString("CACCtrl::%1()\n").arg(c.slot)};
        }
}

// Compares right after notifyCommon() without settle(), so the whole chain has to finish within
// that call. Whole lists are compared, so an extra or repeated signal fails as well.
void tst_ParkingConn::notification() {
    QFETCH(int, id);
    QFETCH(int, status);
    QFETCH(QString, signal);
    QFETCH(QStringList, traces2011);
    SignalRecorder recorder(m_ctrl);
    sim::notifyCommon(id, status);
    QCOMPARE(recorder.calls(), QStringList{signal});
    QCOMPARE(fixture::debugLines(2011), traces2011);
}

void tst_ParkingConn::unregisteredEntries_data() {
    QTest::addColumn<bool>("bswSys");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QStringList>("traces2011");
    for (int status : {1, 0, 2}) {
        // Same reduction as for the registered ids: status 2 is traced as 2 but signalled as 0.
        const int flag = status == 1 ? 1 : 0;
        QTest::addRow("bsw 1 status %d", status)
            << false << status << QString("bsw1statusChangedEvent(%1)").arg(flag)
            << QStringList{
                   "setting_commom_bsw_1_callback()\n",
                   QString("CACLib::notifyAppCommonbsw1CallBack(),bsw_1_sts = %1\n").arg(status),
                   "CACCtrl::bsw1statusSlot()\n"};
        QTest::addRow("bsw sys status %d", status)
            << true << status << QString("bswSysInfoChangeEvent(%1)").arg(flag)
            << QStringList{"setting_commom_bsw_sys_callback()\n",
                           QString("CACLib::notifyAppCommonbswsysCallBack(),bsw_sys_sts = %1\n")
                               .arg(status),
                           "CACCtrl::bswSysInfoChangedSlot()\n"};
    }
}

// The BSW entries are exported but registered under no id: a service that is
// handed them by other means drives the whole chain.
void tst_ParkingConn::unregisteredEntries() {
    QFETCH(bool, bswSys);
    QFETCH(int, status);
    QFETCH(QString, signal);
    QFETCH(QStringList, traces2011);
    SignalRecorder recorder(m_ctrl);
    // The entries are called directly with a null second argument, yet the signal must still come
    // from m_ctrl, so the chain may not depend on that argument.
    if (bswSys)
        setting_commom_bsw_sys_callback(static_cast<app_com_bsw_sys_sts_t>(status), nullptr);
    else
        setting_commom_bsw_1_callback(static_cast<app_com_bsw_1_sts_t>(status), nullptr);
    QCOMPARE(recorder.calls(), QStringList{signal});
    QCOMPARE(fixture::debugLines(2011), traces2011);
}

void tst_ParkingConn::onlyFourConnIdsRegistered() {
    // Registers again because reattach() cleared the records of its own registration.
    m_ctrl->registerCallBack();
    QStringList ids;
    for (const sim::Record& r : sim::records("app_common_register_callback"))
        ids << QString::number(r.opcode);
    // The order counts as well as the set. Id 45 is registered too, ahead of the four connection
    // ids.
    QCOMPARE(ids, (QStringList{"45", "52", "53", "54", "55"}));
}

// The expected values repeat what poll() scripts, so change both together. The five connection
// values differ from one another, so a method that reads the wrong field fails.
void tst_ParkingConn::poll_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("ctrlTrace");
    // Service values: bsw_1 3, front 2, rear 5, h_front 1, h_rear 0; BSW system -7.
    QTest::newRow("getBswConnState")
        << "getBswConnState"
        << "iBswAndPdcState.bsw_1_conn" << 3 << " CACCtrl::getBswConnState()\n";
    QTest::newRow("getPdcFrontConnState")
        << "getPdcFrontConnState"
        << "iBswAndPdcState.front_conn" << 2 << " CACCtrl::getPdcFrontConnState()\n";
    QTest::newRow("getPdcRearConnState")
        << "getPdcRearConnState"
        << "iBswAndPdcState.rear_conn" << 5 << " CACCtrl::getPdcRearConnState()\n";
    QTest::newRow("getHighPdcFrontConnState")
        << "getHighPdcFrontConnState"
        << "iBswAndPdcState.h_front_conn" << 1 << " CACCtrl::getHighPdcFrontConnState()\n";
    QTest::newRow("getHighPdcRearConnState")
        << "getHighPdcRearConnState"
        << "iBswAndPdcState.h_rear_conn" << 0 << " CACCtrl::getHighPdcRearConnState()\n";
    QTest::newRow("getBswSysInfo") << "getBswSysInfo"
                                   << "iBswSysInfo" << -7 << "  CACCtrl::getBswSysInfo()\n";
}

void tst_ParkingConn::poll() {
    QFETCH(QString, method);
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, ctrlTrace);
    // Filled by position: bsw_1, front, rear, h_front, h_rear.
    app_com_bsw_pdc_conn_sts_t states{3, 2, 5, 1, 0};
    sim::setConnStates(states);
    sim::setBswSysInfo(-7);

    QCOMPARE(invokeInt(m_ctrl, qPrintable(method)), value);
    const QString name = QString("CACLib::%1()").arg(method);
    QCOMPARE(fixture::debugLines(2011, 8), QStringList{ctrlTrace});
    // Level 2 shows the field still 0 before the service is asked, and level 4 shows it
    // afterwards: getPdcRearConnState gives "= 0", then "= 5".
    QCOMPARE(fixture::debugLines(2011, 2), QStringList{QString("%1, %2 = 0\n").arg(name, field)});
    QCOMPARE(fixture::debugLines(2011, 4),
             QStringList{QString("%1, %2 = %3\n").arg(name, field).arg(value)});
    // Five polls share one service call that fills the whole struct; only getBswSysInfo has its
    // own. The trail must hold exactly that one call.
    const char* call = method == "getBswSysInfo" ? "app_common_get_bsw_sys_info"
                                                 : "app_common_get_bsw_pdc_conn_sts";
    QCOMPARE(fixture::callTrail(), QStringList{call});
    QCOMPARE(fixture::errorLines(), QStringList{});
}

void tst_ParkingConn::pollWithoutHandle_data() {
    poll_data();
}

void tst_ParkingConn::pollWithoutHandle() {
    QFETCH(QString, method);
    // Detaching has to come before registerCallBack(), which then runs without the service. The
    // clearing below removes what that registration recorded and logged.
    sim::setAttach(sim::Service::Common, false);
    m_ctrl->registerCallBack();
    sim::setConnStates(app_com_bsw_pdc_conn_sts_t{3, 2, 5, 1, 0});
    sim::setBswSysInfo(-7);
    sim::clearRecords();
    sim::clearLog();

    // The service is scripted with non-zero states for most methods, so 0 is the fallback and not
    // a reply. For getHighPdcRearConnState, whose scripted value is 0 anyway, the empty call trail
    // gives the proof.
    QCOMPARE(invokeInt(m_ctrl, qPrintable(method)), 0);
    QCOMPARE(fixture::errorLines(),
             QStringList{QString("CACLib::%1(),m_AppCommon = 0\n").arg(method)});
    QCOMPARE(fixture::callTrail(), QStringList{});
}

void tst_ParkingConn::setPdcState() {
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "setPdcState", Q_ARG(int, 5)));
    const std::vector<sim::Record> sent = sim::records("app_common_set_pdc_state");
    // QCOMPARE leaves the function on a mismatch, so sent[0] is read only when a record exists.
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(sent[0].value, 5);
    // The second line is expected under 2003 and again under 2011 at level 4, so it is logged
    // twice.
    QCOMPARE(fixture::debugLines(2003),
             (QStringList{"  CACCtrl::setPdcState()\n", "setPdcStateToComm(), pdcState = 5\n"}));
    QCOMPARE(fixture::debugLines(2011, 4), QStringList{"setPdcStateToComm(), pdcState = 5\n"});
    QCOMPARE(fixture::errorLines(), QStringList{});
}

void tst_ParkingConn::setPdcStateWithoutHandle() {
    sim::setAttach(sim::Service::Common, false);
    m_ctrl->registerCallBack();
    sim::clearRecords();
    sim::clearLog();
    m_ctrl->setPdcState(5);
    QCOMPARE(fixture::errorLines(), QStringList{"setPdcStateToComm(),m_AppCommon = 0\n"});
    QCOMPARE(fixture::callTrail(), QStringList{});
}

// From the simulated service to a QML handler, and a QML poll of the service.
void tst_ParkingConn::qmlEndToEnd() {
    // Uses the engine given to startPlugin(), where the script finds the controller as acCtrl.
    // Both properties start at -1, so a handler that never ran differs from one that received 0.
    QQmlComponent component(&m_engine);
    component.setData(
        "import QtQml 2.15\n"
        "QtObject {\n"
        "  property int front: -1\n"
        "  property int highRear: -1\n"
        "  function pollRear() { return acCtrl.getPdcRearConnState() }\n"
        "  property var c: Connections {\n"
        "    target: acCtrl\n"
        "    function onPdcFrontConnEvent(pdcFrontCon) { front = pdcFrontCon }\n"
        "    function onHighPdcRearConnEvent(hpdcRearCon) { highRear = hpdcRearCon }\n"
        "  }\n"
        "}\n",
        QUrl());
    // The caller owns the created object. Being declared after the component, it is destroyed
    // first.
    QScopedPointer<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));

    sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, APP_COM_CONN_STS_CONNECTED);
    QCOMPARE(item->property("front").toInt(), 1);
    // The fault state has to bring front from 1 back to 0, which shows a second signal arrived.
    sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, APP_COM_CONN_STS_FAULT);
    QCOMPARE(item->property("front").toInt(), 0);
    sim::notifyCommon(APP_COMM_ID_H_PDC_REAR_CONN, APP_COM_CONN_STS_CONNECTED);
    QCOMPARE(item->property("highRear").toInt(), 1);

    // Only rear_conn is set, to 2. The poll must return 2, where a notification with that status
    // would signal 0.
    sim::setConnStates(app_com_bsw_pdc_conn_sts_t{0, 0, 2, 0, 0});
    QVariant polled;
    // A QML function without type annotations returns a QVariant, so the return argument has to be
    // one.
    QVERIFY(QMetaObject::invokeMethod(item.data(), "pollRear", Q_RETURN_ARG(QVariant, polled)));
    QCOMPARE(polled.toInt(), 2);
}

QTEST_MAIN(tst_ParkingConn)
#include "tst_parking_conn.moc"
