// Ignition poll with an attached client: retries until a read succeeds, the
// value read, and what a notification during the retries does.

#include <QQmlEngine>
#include <QtTest>

#include "plugin_fixture.h"
#include "signal_recorder.h"

using fixture::bytes;

namespace {

QStringList ignitionErrorLines() {
    QStringList out;
    for (const QString& l : fixture::errorLines())
        if (l.startsWith("CACLib::acGetIgnitinoState()"))
            out << l;
    return out;
}

std::vector<sim::Record> ignitionReads() {
    std::vector<sim::Record> out;
    for (const sim::Record& r : sim::records("core_rpc_get_info"))
        if (r.opcode == sim::codes::kIgnition)
            out.push_back(r);
    return out;
}

} // namespace

class tst_IgnitionPoll : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void succeedsOnThirdTry();
    void pollResult_data();
    void pollResult();

private:
    int ignitionDate();

    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    QTimer* m_timer = nullptr;
    SignalRecorder* m_rec = nullptr;
};

int tst_IgnitionPoll::ignitionDate() {
    int state = -100;
    if (!QMetaObject::invokeMethod(m_ctrl, "getIgnitionDate", Q_RETURN_ARG(int, state)))
        qWarning("cannot invoke getIgnitionDate");
    return state;
}

void tst_IgnitionPoll::initTestCase() {
    sim::reset();
    // Try 1 runs in the constructor, before the client is attached; try 2 is
    // rejected by the service; try 3 answers 0.
    sim::pushReply(sim::codes::kIgnition, bytes({0}), 7);
    sim::pushReply(sim::codes::kIgnition, bytes({0}), 0);
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    m_timer = m_ctrl->findChild<QTimer*>();
    QVERIFY(m_timer != nullptr);
    m_rec = new SignalRecorder(m_ctrl);
}

void tst_IgnitionPoll::succeedsOnThirdTry() {
    QVERIFY(m_timer->isActive());
    QCOMPARE(ignitionDate(), -1);

    // A notification while the poll is retrying leaves the retries alone.
    sim::notifyCommon(APP_COMM_ID_CLAMP_POWER, APP_COM_CLAMP_POWER_ACC);
    QCOMPARE(ignitionDate(), 1);
    QVERIFY(m_timer->isActive());

    QTRY_COMPARE(m_rec->count("ignitionStateChange"), 2);
    QCOMPARE(m_rec->calls(),
             QStringList({"ignitionStateChange(true)", "ignitionStateChange(false)"}));
    // The poll's value replaces the notified one.
    QCOMPARE(ignitionDate(), 0);
    QVERIFY(!m_timer->isActive());
    QCOMPARE(ignitionErrorLines(), QStringList({"CACLib::acGetIgnitinoState(),m_rpc_info = 0\n",
                                                "CACLib::acGetIgnitinoState(),ret = 1\n",
                                                "CACLib::acGetIgnitinoState(),ret = 7\n"}));

    // A success ends the polling: no further read comes.
    QTest::qWait(250);
    const std::vector<sim::Record> reads = ignitionReads();
    QCOMPARE(int(reads.size()), 2);
    for (const sim::Record& r : reads) {
        QCOMPARE(r.value, 0);             // channel
        QCOMPARE(int(r.bytes.size()), 1); // the one-byte buffer is the request area
    }
    QCOMPARE(m_rec->count("ignitionStateChange"), 2);
}

void tst_IgnitionPoll::pollResult_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("signalsSeen");
    QTest::addColumn<QStringList>("errors");

    const QStringList polled("ignitionStateChange(false)");
    QTest::newRow("off") << QByteArray(1, 0) << 0 << 0 << polled << QStringList();
    QTest::newRow("on") << QByteArray(1, 2) << 0 << 2 << polled << QStringList();
    QTest::newRow("200 stays unsigned")
        << QByteArray(1, char(200)) << 0 << 200 << polled << QStringList();
    QTest::newRow("255") << QByteArray(1, char(255)) << 0 << 255 << polled << QStringList();
    QTest::newRow("rejected") << QByteArray(1, 2) << 4 << -1 << QStringList()
                              << QStringList("CACLib::acGetIgnitinoState(),ret = 4\n");
}

// Each row is one more poll, as the retry timer would make it.
void tst_IgnitionPoll::pollResult() {
    QFETCH(QByteArray, reply);
    QFETCH(int, result);
    QFETCH(int, state);
    QFETCH(QStringList, signalsSeen);
    QFETCH(QStringList, errors);

    sim::clearReply(sim::codes::kIgnition);
    sim::clearRecords();
    sim::clearLog();
    m_rec->clear();
    sim::pushReply(sim::codes::kIgnition, std::vector<uint8_t>(reply.begin(), reply.end()), result);
    QVERIFY(QMetaObject::invokeMethod(m_ctrl, "ignitionSlot"));

    QCOMPARE(ignitionDate(), state);
    QCOMPARE(m_rec->calls(), signalsSeen);
    QCOMPARE(ignitionErrorLines(), errors);
    QCOMPARE(int(ignitionReads().size()), 1);
    if (state != -1) {
        QVERIFY(!m_timer->isActive());
        return;
    }
    // A failed poll arms the next try; let it succeed.
    QVERIFY(m_timer->isActive());
    QCOMPARE(m_timer->interval(), 100);
    sim::setReply(sim::codes::kIgnition, bytes({3}));
    QTRY_VERIFY(!m_timer->isActive());
    QCOMPARE(ignitionDate(), 3);
    QCOMPARE(m_rec->calls(), QStringList("ignitionStateChange(false)"));
}

QTEST_MAIN(tst_IgnitionPoll)
#include "tst_ignition_poll.moc"
