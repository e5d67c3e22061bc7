// Ignition poll with a core RPC client that never attaches: the retries run out
// after 51 reads and the state stays -1.

#include <QQmlEngine>
#include <QtTest>

#include <chrono>
#include <mutex>

#include "plugin_fixture.h"
#include "signal_recorder.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kMissing[] = "CACLib::acGetIgnitinoState(),m_rpc_info = 0\n";
const char kRejected[] = "CACLib::acGetIgnitinoState(),ret = 1\n";

std::mutex g_mutex;
std::vector<Clock::time_point> g_readTimes; // one per failed read

QStringList ignitionErrorLines() {
    QStringList out;
    for (const QString& l : fixture::errorLines())
        if (l.startsWith("CACLib::acGetIgnitinoState()"))
            out << l;
    return out;
}

} // namespace

class tst_IgnitionNoClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstReadFailsAtConstruction();
    void pollingEndsAfter51Reads();
    void notificationsStillArrive();

private:
    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    QTimer* m_timer = nullptr;
    SignalRecorder* m_rec = nullptr;
};

void tst_IgnitionNoClient::initTestCase() {
    sim::reset();
    // Before the controller exists: its constructor makes the first read.
    sim::setAttach(sim::Service::CoreRpc, false);
    sim::setLogListener([](const sim::LogLine& line) {
        if (line.error && line.text == kRejected) {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_readTimes.push_back(Clock::now());
        }
    });
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    m_timer = m_ctrl->findChild<QTimer*>();
    QVERIFY(m_timer != nullptr);
    m_rec = new SignalRecorder(m_ctrl);
}

void tst_IgnitionNoClient::firstReadFailsAtConstruction() {
    QCOMPARE(ignitionErrorLines(), QStringList({kMissing, kRejected}));
    int state = 0;
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "getIgnitionDate", Q_RETURN_ARG(int, state)));
    QCOMPARE(state, -1);
    QVERIFY(m_timer->isActive());
    QCOMPARE(m_timer->interval(), 100);
}

void tst_IgnitionNoClient::pollingEndsAfter51Reads() {
    QTRY_VERIFY_WITH_TIMEOUT(!m_timer->isActive(), 30000);
    // Nothing may come after the end: give a stray restart a few intervals.
    QTest::qWait(350);
    QVERIFY(!m_timer->isActive());

    const QStringList lines = ignitionErrorLines();
    QCOMPARE(lines.size(), 2 * 51);
    for (int i = 0; i < lines.size(); i += 2) {
        QCOMPARE(lines[i], QString(kMissing));
        QCOMPARE(lines[i + 1], QString(kRejected));
    }
    // Without a client nothing reaches the service.
    QCOMPARE(int(sim::records("core_rpc_get_info").size()), 0);
    QVERIFY2(m_rec->count("ignitionStateChange") == 0, qPrintable(m_rec->calls().join(' ')));
    QCOMPARE(m_ctrl->getIgnitionDate(), -1);

    // Retries wait their 100 ms (a coarse timer may fire up to 5 % early).
    std::lock_guard<std::mutex> lock(g_mutex);
    QCOMPARE(int(g_readTimes.size()), 51);
    for (size_t i = 1; i < g_readTimes.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(g_readTimes[i] -
                                                                               g_readTimes[i - 1]);
        QVERIFY2(gap.count() >= 90,
                 qPrintable(QString("read %1 after %2 ms").arg(i).arg(gap.count())));
    }
}

void tst_IgnitionNoClient::notificationsStillArrive() {
    sim::clearLog();
    m_rec->clear();
    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, APP_COM_CLAMP_POWER_ON);
    QCOMPARE(m_rec->calls(), QStringList("ignitionStateChange(true)"));
    QCOMPARE(m_ctrl->getIgnitionDate(), 2);
    // The ended poll stays ended.
    QVERIFY(!m_timer->isActive());
    QCOMPARE(ignitionErrorLines(), QStringList());
}

QTEST_MAIN(tst_IgnitionNoClient)
#include "tst_ignition_noclient.moc"
