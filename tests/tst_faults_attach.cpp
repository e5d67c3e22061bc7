// Services that are missing: at start (AC_FAULT_MISSING names the service this
// process starts without; CTest runs the binary once per service and once with
// none missing) and at a later registerCallBack(). A missing service costs one
// error line per request and nothing else; the other services go on working,
// and a service that comes back at the next registerCallBack() is used again.

#include <QtTest>

#include <functional>

#include "plugin_fixture.h"
#include "signal_recorder.h"

Q_DECLARE_METATYPE(sim::Service)

namespace {

using Service = sim::Service;

struct Request {
    const char* name;
    Service service;
    const char* errorLine; // null: the request fails silently
    QString call;          // the service call it makes when the service is there
    std::function<void(CACCtrl*)> run;
};

void invoke(CACCtrl* c, const char* method) {
    QVERIFY2(QMetaObject::invokeMethod(c, method), method);
}

const std::vector<Request>& requests() {
    static const std::vector<Request> r = {
        {"getACInfo()", Service::CoreRpc, "CACLib::getACInfo(),m_rpc_info = 0\n",
         fixture::readCall(sim::codes::kClimateStatus), [](CACCtrl* c) { invoke(c, "getACInfo"); }},
        {"getACSeatInfo()", Service::CoreRpc, "CACLib::getACSeatInfo(),m_rpc_info = 0\n",
         fixture::readCall(sim::codes::kSeatStatus),
         [](CACCtrl* c) { invoke(c, "getACSeatInfo"); }},
        {"getCCUState()", Service::CoreRpc, "CACLib::acGetCCUState(),m_rpc_info = 0\n",
         fixture::readCall(sim::codes::kUnitState), [](CACCtrl* c) { invoke(c, "getCCUState"); }},
        {"setCCUControlSwitch(1)", Service::CoreRpc,
         "CACLib::setCCUControlSwitch(),m_rpc_info = 0\n",
         fixture::commandCall(sim::codes::kUnitSwitch),
         [](CACCtrl* c) { QMetaObject::invokeMethod(c, "setCCUControlSwitch", Q_ARG(int, 1)); }},
        {"getPDCInfo()", Service::CoreRpc, "CACLib::getPDCInfo(),m_rpc_info = 0\n",
         fixture::readCall(sim::codes::kPdcStatus), [](CACCtrl* c) { invoke(c, "getPDCInfo"); }},
        {"setAVMPositionData(1,2,3)", Service::CoreRpc,
         "CACLib::setAVMPositionData(),m_rpc_info = 0\n",
         fixture::commandCall(sim::codes::kAvmTouch),
         [](CACCtrl* c) {
             QMetaObject::invokeMethod(c, "setAVMPositionData", Q_ARG(int, 1), Q_ARG(int, 2),
                                       Q_ARG(int, 3));
         }},
        {"getAvmfailureData()", Service::CoreRpc, nullptr, fixture::readCall(sim::codes::kAvmState),
         [](CACCtrl* c) { invoke(c, "getAvmfailureData"); }},
        {"iBlowerStatus = 3", Service::CoreRpc, "CACLib::setACInfo(),m_rpc_info = 0\n",
         fixture::commandCall(sim::codes::kClimateCommand),
         [](CACCtrl* c) { c->setProperty("iBlowerStatus", 3); }},
        {"iDriverHeatStatus = 1", Service::CoreRpc, "CACLib::setACSeatInfo(),m_rpc_info = 0\n",
         fixture::commandCall(sim::codes::kSeatCommand),
         [](CACCtrl* c) { c->setProperty("iDriverHeatStatus", 1); }},
        {"read iCVBSStatus", Service::Video, "CACLib::getCVBSStatus(),m_app_v4l = 0\n",
         "app_v4l_get_reverse_status", [](CACCtrl* c) { c->property("iCVBSStatus"); }},
        {"setHmiStatusCtrl()", Service::Video, "CACLib::setHmiStatusLib(),m_app_v4l = 0\n",
         "app_v4l_set_hmi_status", [](CACCtrl* c) { invoke(c, "setHmiStatusCtrl"); }},
        {"getBswConnState()", Service::Common, "CACLib::getBswConnState(),m_AppCommon = 0\n",
         "app_common_get_bsw_pdc_conn_sts", [](CACCtrl* c) { invoke(c, "getBswConnState"); }},
        {"getHighPdcRearConnState()", Service::Common,
         "CACLib::getHighPdcRearConnState(),m_AppCommon = 0\n", "app_common_get_bsw_pdc_conn_sts",
         [](CACCtrl* c) { invoke(c, "getHighPdcRearConnState"); }},
        {"getBswSysInfo()", Service::Common, "CACLib::getBswSysInfo(),m_AppCommon = 0\n",
         "app_common_get_bsw_sys_info", [](CACCtrl* c) { invoke(c, "getBswSysInfo"); }},
        {"setPdcState(5)", Service::Common, "setPdcStateToComm(),m_AppCommon = 0\n",
         "app_common_set_pdc_state",
         [](CACCtrl* c) { QMetaObject::invokeMethod(c, "setPdcState", Q_ARG(int, 5)); }},
        {"notifyAboxReverseStatues(1)", Service::Common,
         "CACLib::notifyAboxReverseStatues(),m_AppCommon = 0\n",
         "app_common_set_abox_setting_status",
         [](CACCtrl* c) {
             QMetaObject::invokeMethod(c, "notifyAboxReverseStatues", Q_ARG(int, 1));
         }},
    };
    return r;
}

const char* serviceName(Service s) {
    switch (s) {
    case Service::CoreRpc:
        return "core";
    case Service::Video:
        return "video";
    case Service::Common:
        return "common";
    default:
        return "none";
    }
}

// Host stands for "no service missing" in the tables below.
Service missingAtStart() {
    const QByteArray m = qgetenv("AC_FAULT_MISSING");
    for (Service s : {Service::CoreRpc, Service::Video, Service::Common})
        if (m == serviceName(s))
            return s;
    return Service::Host;
}

const char* handleLine(Service s) {
    switch (s) {
    case Service::CoreRpc:
        return "CACLib::registerCallBack(),m_rpc_info = 0\n";
    case Service::Video:
        return "CACLib::registerCallBack(),m_app_v4l = 0\n";
    case Service::Common:
        return "CACLib::registerCallBack(),m_AppCommon = 0\n";
    default:
        return "";
    }
}

// Error lines without the ignition poll's retries, which run on their own timer
// for as long as the core RPC client is missing.
QStringList errors() {
    QStringList out;
    for (const QString& l : fixture::errorLines())
        if (!l.contains("acGetIgnitinoState"))
            out << l;
    return out;
}

QStringList registerErrors() {
    return errors().filter("CACLib::registerCallBack()");
}

void attachAllBut(Service lost) {
    for (Service s : {Service::CoreRpc, Service::Video, Service::Common})
        sim::setAttach(s, s != lost);
}

// One notification of the service and the controller signal it must end in.
struct Notification {
    Service service;
    std::function<void()> send;
    QString signal;
};

std::vector<Notification> notifications() {
    return {
        {Service::CoreRpc,
         [] { sim::notifyCoreRpc(sim::codes::kAvmViewChanged, fixture::bytes({7})); },
         "avmViewsChanged(7)"},
        {Service::Video, [] { sim::notifyVideo(2, 1); }, "cvbsStatusOn"},
        {Service::Common, [] { sim::notifyCommon(APP_COMM_ID_PDC_FRONT_CONN, 1); },
         "pdcFrontConnEvent(1)"},
    };
}

} // namespace

class tst_FaultsAttach : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startLogsOnlyTheMissingService();
    void requestsAsStarted_data();
    void requestsAsStarted();
    void notificationsAsStarted();
    void requestsAfterSecondRegister_data();
    void requestsAfterSecondRegister();
    void lostServiceKeepsItsCallbacksHarmless_data();
    void lostServiceKeepsItsCallbacksHarmless();
    void returningServiceIsUsedAgain();

private:
    void addRequestRows(const QString& prefix);
    void checkRequest(int row, Service lost);

    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    QStringList m_startErrors;
};

void tst_FaultsAttach::initTestCase() {
    sim::reset();
    attachAllBut(missingAtStart());
    sim::setReply(sim::codes::kIgnition, {1}); // the ignition poll ends at its first answer
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    QCOMPARE(fixture::hostReport().result, 1);
    m_startErrors = errors();
    fixture::settle();
}

void tst_FaultsAttach::init() {
    // A climate command of an earlier row armed the 500 ms read-back; take it
    // now rather than inside a later row.
    invoke(m_ctrl, "acAdjustMentTimerstop");
    sim::clearRecords();
    sim::clearLog();
}

void tst_FaultsAttach::startLogsOnlyTheMissingService() {
    const Service missing = missingAtStart();
    const QStringList got = m_startErrors.filter("CACLib::registerCallBack()");
    const QStringList want =
        missing == Service::Host ? QStringList{} : QStringList{handleLine(missing)};
    QCOMPARE(got, want);
    QCOMPARE(sim::hasCoreRpcCallback(), missing != Service::CoreRpc);
    QCOMPARE(sim::hasVideoCallback(), missing != Service::Video);
    QCOMPARE(sim::hasCommonCallback(APP_COMM_ID_PDC_FRONT_CONN), missing != Service::Common);
}

void tst_FaultsAttach::addRequestRows(const QString& prefix) {
    QTest::addColumn<int>("row");
    for (int i = 0; i < static_cast<int>(requests().size()); ++i)
        QTest::newRow(qPrintable(prefix + requests()[i].name)) << i;
}

// With its service missing a request writes its one error line (or nothing)
// and makes no call; with the service there it makes its call and logs nothing.
void tst_FaultsAttach::checkRequest(int row, Service lost) {
    const Request& r = requests()[row];
    r.run(m_ctrl);
    fixture::settle();
    const QStringList trail = fixture::callTrail();
    const QStringList errs = errors();
    if (r.service == lost) {
        const QStringList want = r.errorLine ? QStringList{r.errorLine} : QStringList{};
        QCOMPARE(errs, want);
        QVERIFY2(!trail.contains(r.call), qPrintable(trail.join(' ')));
    } else {
        QVERIFY2(errs.isEmpty(), qPrintable(errs.join("")));
        QVERIFY2(trail.contains(r.call), qPrintable(trail.join(' ')));
    }
}

void tst_FaultsAttach::requestsAsStarted_data() {
    addRequestRows(QString("started without %1: ").arg(serviceName(missingAtStart())));
}

void tst_FaultsAttach::requestsAsStarted() {
    QFETCH(int, row);
    checkRequest(row, missingAtStart());
}

// A service that never attached never got the plug-in's callbacks.
void tst_FaultsAttach::notificationsAsStarted() {
    SignalRecorder rec(m_ctrl);
    for (const Notification& n : notifications()) {
        rec.clear();
        n.send();
        fixture::settle();
        const bool reached = rec.calls().contains(n.signal);
        QVERIFY2(reached == (n.service != missingAtStart()), qPrintable(rec.calls().join(' ')));
    }
}

void tst_FaultsAttach::requestsAfterSecondRegister_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<sim::Service>("lost");
    for (Service lost : {Service::Host, Service::CoreRpc, Service::Video, Service::Common}) {
        for (int i = 0; i < static_cast<int>(requests().size()); ++i)
            QTest::newRow(qPrintable(
                QString("re-registered without %1: %2").arg(serviceName(lost), requests()[i].name)))
                << i << lost;
    }
}

void tst_FaultsAttach::requestsAfterSecondRegister() {
    QFETCH(int, row);
    QFETCH(sim::Service, lost);
    attachAllBut(lost);
    m_ctrl->registerCallBack();
    fixture::settle();
    const QStringList want = lost == Service::Host ? QStringList{} : QStringList{handleLine(lost)};
    QCOMPARE(registerErrors(), want);
    sim::clearRecords();
    sim::clearLog();
    checkRequest(row, lost);
}

void tst_FaultsAttach::lostServiceKeepsItsCallbacksHarmless_data() {
    QTest::addColumn<sim::Service>("lost");
    QTest::newRow("core") << Service::CoreRpc;
    QTest::newRow("video") << Service::Video;
    QTest::newRow("common") << Service::Common;
}

// The service library still holds the callbacks of the first registration; what
// it sends after the plug-in lost its handle is still handled, and whatever
// would need the handle logs it instead.
void tst_FaultsAttach::lostServiceKeepsItsCallbacksHarmless() {
    QFETCH(sim::Service, lost);
    attachAllBut(Service::Host);
    m_ctrl->registerCallBack();
    attachAllBut(lost);
    m_ctrl->registerCallBack();
    fixture::settle();
    sim::clearLog();

    SignalRecorder rec(m_ctrl);
    for (const Notification& n : notifications()) {
        rec.clear();
        n.send();
        fixture::settle();
        QVERIFY2(rec.calls().contains(n.signal), qPrintable(rec.calls().join(' ')));
    }
    if (lost == Service::CoreRpc) {
        // The climate notification's read needs the handle: one error line, no status.
        rec.clear();
        sim::notifyCoreRpc(sim::codes::kClimateChanged, {});
        fixture::settle();
        QCOMPARE(errors(), QStringList{"CACLib::getACInfo(),m_rpc_info = 0\n"});
        QVERIFY2(!rec.calls().contains("acInfoStatusChanged"), qPrintable(rec.calls().join(' ')));
    } else {
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join("")));
    }
}

void tst_FaultsAttach::returningServiceIsUsedAgain() {
    attachAllBut(Service::Host);
    m_ctrl->registerCallBack();
    fixture::settle();
    QVERIFY2(registerErrors().isEmpty(), qPrintable(registerErrors().join("")));
    QVERIFY(sim::hasCoreRpcCallback());
    QVERIFY(sim::hasVideoCallback());
    QVERIFY(sim::hasCommonCallback(APP_COMM_ID_PDC_FRONT_CONN));
    SignalRecorder rec(m_ctrl);
    for (const Notification& n : notifications()) {
        rec.clear();
        n.send();
        fixture::settle();
        QVERIFY2(rec.calls().contains(n.signal), qPrintable(rec.calls().join(' ')));
    }
}

QTEST_MAIN(tst_FaultsAttach)
#include "tst_faults_attach.moc"
