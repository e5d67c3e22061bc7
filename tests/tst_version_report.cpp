// Version report: the line tool's query reaching QML, and QML's answer going
// back as the packed 32-byte command.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include "plugin_fixture.h"
#include "signal_recorder.h"

using fixture::bytes;
using fixture::hex;

namespace {

// Bytes 0 to 5 as given, the remaining 26 zero.
QString payload(const char* head) {
    QString s = QString::fromLatin1(head);
    for (int i = 0; i < 26; ++i)
        s += " 00";
    return s;
}

// Everything sent since the last clearRecords(), in order. A command with another opcode or
// channel is turned into text rather than skipped, so it shows up in the comparison.
QStringList sentReports() {
    QStringList out;
    for (const sim::Record& r : sim::records("core_rpc_send_command")) {
        if (r.opcode != sim::codes::kVersionReport || r.value != 0) {
            out << QString("unexpected command %1 on channel %2").arg(r.opcode).arg(r.value);
            continue;
        }
        out << hex(r.bytes);
    }
    return out;
}

} // namespace

class tst_VersionReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Keep this slot first: Qt Test runs them in declaration order, and this one needs the buffer
    // before any send() has written digits to it.
    void dashBeforeAnyReport();
    void report_data();
    void report();
    void dashKeepsTheLastDigits();
    void rejectedReport();
    void reportWithoutClient();
    void query_data();
    void query();

private:
    void send(const QString& version, int kind);

    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
    SignalRecorder* m_rec = nullptr;
};

void tst_VersionReport::initTestCase() {
    sim::reset();
    sim::setReply(sim::codes::kIgnition,
                  bytes({1})); // let the ignition poll end at its first retry
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
    QTimer* ignition = m_ctrl->findChild<QTimer*>();
    QVERIFY(ignition != nullptr);
    // The poll has to be over before the tests begin, as query() expects an empty call trail.
    // QTRY_VERIFY runs the event loop while it waits, which the timer needs to fire.
    QTRY_VERIFY(!ignition->isActive());
    m_rec = new SignalRecorder(m_ctrl);
}

void tst_VersionReport::init() {
    // Resetting comes first so that registerCallBack() finds the client available again; clearing
    // comes last so that the calls, log lines and signals of the attach itself are not counted
    // against the test.
    sim::reset();
    m_ctrl->registerCallBack(); // re-attach after a test without the client
    sim::clearRecords();
    sim::clearLog();
    m_rec->clear();
}

// Calls by name through the meta-object system, so the argument types have to match the method's
// signature. A failed lookup only warns here; the test then fails on its own comparison.
void tst_VersionReport::send(const QString& version, int kind) {
    if (!QMetaObject::invokeMethod(m_ctrl, "setCoreRpcState", Q_ARG(QString, version),
                                   Q_ARG(int, kind)))
        qWarning("cannot invoke setCoreRpcState");
}

// Runs first: the payload buffer is still as the bridge was built.
void tst_VersionReport::dashBeforeAnyReport() {
    send("-", 6);
    QCOMPARE(sentReports(), QStringList(payload("01 00 00 00 00 00")));
}

void tst_VersionReport::report_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("kind 6") << "abcdefg12.34.56.78" << 6 << payload("00 12 34 56 78 00");
    QTest::newRow("kind 9") << "1.234.567890" << 9 << payload("00 12 34 56 78 90");
    QTest::newRow("kind 5") << "abc123456x7" << 5 << payload("00 12 34 56 07 00");
    QTest::newRow("kind 7") << "abc123456x7" << 7 << payload("00 00 00 00 00 00");
    QTest::newRow("kind 5 too short") << "abc1234" << 5 << payload("00 12 34 00 00 00");
    QTest::newRow("kind 9 empty") << "" << 9 << payload("00 00 00 00 00 00");
    // Positions count UTF-8 bytes: the two-byte letter moves every digit on.
    QTest::newRow("kind 5, UTF-8") << QString::fromUtf8("\xc3\xa4"
                                                        "bc123456x7")
                                   << 5 << payload("00 01 23 45 00 00");
    // Containing a dash is not enough to repeat the last digits: this string and the next are
    // packed like other text, with byte 0 left at 00.
    QTest::newRow("not quite a dash") << " -" << 5 << payload("00 00 00 00 00 00");
    QTest::newRow("two dashes") << "--" << 9 << payload("00 00 00 00 00 00");
}

void tst_VersionReport::report() {
    QFETCH(QString, version);
    QFETCH(int, kind);
    QFETCH(QString, expected);

    send(version, kind);
    QCOMPARE(sentReports(), QStringList(expected));
    QVERIFY2(fixture::errorLines().isEmpty(), qPrintable(fixture::errorLines().join("")));
}

void tst_VersionReport::dashKeepsTheLastDigits() {
    send("abcdefg12.34.56.78", 6);
    // The kind does not matter for "-".
    send("-", 9);
    send("-", 0);
    // The next real report starts from zero again.
    send("abc123456x7", 7);
    // The "-" turns byte 0 into 01 and keeps 12 34 56 78. Kind 7 has no digits to pack, so the
    // last command shows that byte 0 and the old digits are both cleared.
    QCOMPARE(sentReports(),
             QStringList({payload("00 12 34 56 78 00"), payload("01 12 34 56 78 00"),
                          payload("01 12 34 56 78 00"), payload("00 00 00 00 00 00")}));
}

void tst_VersionReport::rejectedReport() {
    // A command result of 5 must not undo the packing: the following "-" still repeats 12 34 56 78
    // 90, and nothing is logged as an error.
    sim::setCommandResult(5);
    send("1.234.567890", 9);
    send("-", 9);
    QCOMPARE(sentReports(),
             QStringList({payload("00 12 34 56 78 90"), payload("01 12 34 56 78 90")}));
    QCOMPARE(fixture::errorLines(), QStringList());
}

void tst_VersionReport::reportWithoutClient() {
    sim::setAttach(sim::Service::CoreRpc, false);
    m_ctrl->registerCallBack();
    sim::clearRecords();
    sim::clearLog();

    send("1.234.567890", 9);
    send("-", 9);
    QCOMPARE(sim::records("core_rpc_send_command").size(), size_t(0));
    QCOMPARE(fixture::errorLines(), QStringList({"CACLib::setCoreRpc(),m_rpc_info = 0\n",
                                                 "CACLib::setCoreRpc(),m_rpc_info = 0\n"}));
}

void tst_VersionReport::query_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("worker");
    QTest::addColumn<bool>("asked");

    for (int kind : {5, 6, 9})
        QTest::addRow("kind %d", kind) << kind << false << true;
    QTest::newRow("kind 9 from a client thread") << 9 << true << true;
    for (int kind : {4, 7, 0, 255})
        QTest::addRow("kind %d", kind) << kind << false << false;
    QTest::newRow("kind 4 from a client thread") << 4 << true << false;
}

void tst_VersionReport::query() {
    QFETCH(int, kind);
    QFETCH(bool, worker);
    QFETCH(bool, asked);

    QQmlComponent component(&m_engine);
    component.setData("import QtQml 2.15\n"
                      "QtObject {\n"
                      "    property var kinds: []\n"
                      "    property Connections c: Connections {\n"
                      "        target: acCtrl\n"
                      "        function onLineToolVer(kind) { kinds = kinds.concat([kind]) }\n"
                      "    }\n"
                      "}\n",
                      QUrl());
    // Deleted at the end of each row, so a signal from a later row reaches just that row's object.
    QScopedPointer<QObject> qml(component.create());
    QVERIFY2(qml, qPrintable(component.errorString()));

    // The kind is the first byte; 0x12 and 0x34 follow it to check that the rest of the message
    // does not change the signal.
    sim::notifyCoreRpc(sim::codes::kVersionQuery, bytes({kind, 0x12, 0x34}),
                       worker ? sim::Delivery::WorkerThread : sim::Delivery::CallingThread);
    // A notification from the worker thread has to reach this thread before the checks below,
    // which also require the signal to arrive here.
    fixture::settle();

    const QStringList expected =
        asked ? QStringList(QString("lineToolVer(%1)").arg(kind)) : QStringList();
    QCOMPARE(m_rec->calls(), expected);
    for (const SignalRecorder::Entry& e : m_rec->entries())
        QCOMPARE(e.thread, QThread::currentThread());
    QCOMPARE(qml->property("kinds").toList(), asked ? QVariantList({kind}) : QVariantList());
    // The answer is QML's to give: a query alone sends nothing.
    QCOMPARE(fixture::callTrail(), QStringList());
}

QTEST_MAIN(tst_VersionReport)
#include "tst_version_report.moc"
