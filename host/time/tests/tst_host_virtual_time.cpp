// hmi-host on the virtual clock: the same frames, read-backs and
// notifications as on the real one, the same bytes on every run, deadlines
// that end the run, time driven over the control socket, and the option
// combinations it refuses.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "host_bench.h"

using namespace bench;

namespace {

QString shipped(const QString& name) {
    return QStringLiteral(TEST_SCENARIOS "/../../scenarios/%1.scn").arg(name);
}

// The JSON trace of a run without its times: what crossed the boundary, in
// order. A read that gave what the same read gave last is left out: how often
// the real clock's coarse read-back timer comes before a command at the same
// moment depends on the machine's load, not on the plug-in.
QStringList traceWithoutTimes(const QString& out) {
    QStringList lines;
    QMap<int, QJsonValue> lastRead;
    for (const QString& l : out.split('\n', Qt::SkipEmptyParts)) {
        QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
        if (o.isEmpty())
            continue;
        o.remove("time");
        if (o.value("kind") == "read") {
            const int opcode = o.value("opcode").toInt();
            if (lastRead.contains(opcode) && lastRead.value(opcode) == o.value("bytes"))
                continue;
            lastRead[opcode] = o.value("bytes");
        }
        lines << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return lines;
}

// The first trace line of a vehicle event: it carries the session's time.
QString traceOfEvent(RawClient& c) {
    if (c.command("trace on") != QLatin1String("ok"))
        return QStringLiteral("no trace");
    c.send("reverse on\n");
    QStringList traces;
    if (c.answer(&traces) != QLatin1String("ok") || traces.isEmpty())
        return QStringLiteral("no trace line");
    return traces.first();
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_HostVirtualTime : public QObject {
    Q_OBJECT
private slots:
    void virtualTimeKeepsWhatHappens_data();
    void virtualTimeKeepsWhatHappens();
    void virtualTimeIsDeterministic();
    void virtualTimeEndsAtDeadlines_data();
    void virtualTimeEndsAtDeadlines();
    void virtualTimeOverControl();
    void virtualTimeDeadlinesOnPollSteps();
    void virtualTimeAdvanceRefused_data();
    void virtualTimeAdvanceRefused();
    void virtualTimeRefusedCombinations_data();
    void virtualTimeRefusedCombinations();
    void virtualTimeWithDisplay_data();
    void virtualTimeWithDisplay();
};

void tst_HostVirtualTime::virtualTimeKeepsWhatHappens_data() {
    QTest::addColumn<QString>("scenario");
    for (const char* s : {"climate-session", "parking-approach"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void tst_HostVirtualTime::virtualTimeKeepsWhatHappens() {
    // The frames, read-backs and notifications of real time, in the same order;
    // and every expect of the scenario holds, the page closings among them.
    QFETCH(QString, scenario);
    const QStringList args{"--scenario", shipped(scenario), "--trace", "--trace-format", "json"};
    const Run real = host(args);
    const Run virt = host(args + QStringList{"--virtual-time"});
    QVERIFY2(real.exitCode == 0, qPrintable(real.errLines.join('\n')));
    QVERIFY2(virt.exitCode == 0, qPrintable(virt.errLines.join('\n')));
    const QStringList realTrace = traceWithoutTimes(real.out);
    QVERIFY(!realTrace.isEmpty());
    QCOMPARE(traceWithoutTimes(virt.out), realTrace);
}

void tst_HostVirtualTime::virtualTimeIsDeterministic() {
    // Two runs give the same bytes: trace, state dump and recording.
    QTemporaryDir dir;
    QVector<QByteArray> first;
    for (int run = 0; run < 2; ++run) {
        const QString dump = dir.filePath(QStringLiteral("dump%1.json").arg(run));
        const QString record = dir.filePath(QStringLiteral("record%1.scn").arg(run));
        const Run r = host({"--virtual-time", "--scenario", shipped("tour"), "--trace",
                            "--trace-format", "json", "--dump-state", dump, "--record", record});
        QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
        const QVector<QByteArray> got = {r.out.toUtf8(), contents(dump), contents(record)};
        for (const QByteArray& output : got)
            QVERIFY(!output.isEmpty());
        if (run == 0)
            first = got;
        else
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(got[i] == first[i],
                         qPrintable(QStringLiteral("output %1 differs").arg(i)));
    }
}

void tst_HostVirtualTime::virtualTimeEndsAtDeadlines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("failure");
    // The passenger temperature page's timer re-arms itself every 3 s for ever.
    QTest::newRow("an expect that never holds, beside a timer that re-arms itself")
        << QByteArray("0.5 tap climate.passengerTemp\n"
                      "+0 expect iMaxStatus 7 within 30\n")
        << QStringLiteral(":2: expected iMaxStatus 7 within 30 s, got ");
    QTest::newRow("a signal that never comes, for ten minutes")
        << QByteArray("0.5 expect signal showAdjustment within 600\n")
        << QStringLiteral(":1: expected signal showAdjustment within 600 s, got no showAdjustment");
}

void tst_HostVirtualTime::virtualTimeEndsAtDeadlines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString file = writeFile(dir, "never.scn", text);
    const Run r = host({"--virtual-time", "--scenario", file});
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = hostLines(r.errLines);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("hmi-host: " + file + failure), qPrintable(lines.first()));
}

void tst_HostVirtualTime::virtualTimeOverControl() {
    // Page timers close their pages at the exact virtual moment of their
    // interval, and the clock moves only as the client says.
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket, {"--virtual-time", "--screenshot-dir", dir.path()});
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    // A picture needs no time to pass: the frame is rendered as it is taken.
    QCOMPARE(c.command("screenshot still"), QStringLiteral("ok"));
    QVERIFY(QFileInfo(dir.filePath("still.png")).size() > 0);
    const QVector<QPair<QByteArray, int>> pages = {
        {"tap climate.header 40 100", 3000},  // driver temperature
        {"tap climate.header 200 40", 60000}, // adjustment
    };
    const QByteArray status[] = {"getDriverTempPageStatus", "getAdjustmentPageStatus"};
    QCOMPARE(c.command("show climate"), QStringLiteral("ok"));
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(c.command(pages[i].first), QStringLiteral("ok"));
        QCOMPARE(c.command("settle"), QStringLiteral("ok"));
        QCOMPARE(c.command("expect " + status[i] + " 0"), QStringLiteral("ok"));
        QCOMPARE(c.command("advance " + QByteArray::number((pages[i].second - 1) / 1000.0, 'f', 3)),
                 QStringLiteral("ok"));
        QCOMPARE(c.command("expect " + status[i] + " 0"), QStringLiteral("ok"));
        QCOMPARE(c.command("advance 0.001"), QStringLiteral("ok"));
        QCOMPARE(c.command("expect " + status[i] + " 1"), QStringLiteral("ok"));
    }
    // An expect moves the clock as far as it needs: to the page's closing 3 s
    // on, not to its deadline.
    QCOMPARE(c.command("tap climate.header 40 100"), QStringLiteral("ok"));
    QCOMPARE(c.command("expect signal hideDriverTemp within 5"), QStringLiteral("ok"));
    const QString trace = traceOfEvent(c);
    QVERIFY2(trace.contains(" 66.000 "), qPrintable(trace));
}

// An expectation is looked at every 10 ms; it fails at the first look that
// sees its deadline passed, not a step later, and a client's expect drives
// the clock on to that look, also for a deadline between two steps.
void tst_HostVirtualTime::virtualTimeDeadlinesOnPollSteps() {
    QTemporaryDir dir;
    const QString file =
        writeFile(dir, "deadline.scn", "+0.1 expect iBlowerStatus 9 within 0.02\n");
    const QString junit = dir.filePath("report.xml");
    const Run r = host({"--virtual-time", "--scenario", file, "--junit", junit});
    QCOMPARE(r.exitCode, 1);
    QFile f(junit);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    QVERIFY2(xml.contains(QRegularExpression("<testcase [^>]*time=\"0\\.020\">\\s*<failure")),
             qPrintable(xml));

    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket, {"--virtual-time"});
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    QCOMPARE(c.command("expect iBlowerStatus 9 within 0.015", 5000),
             QStringLiteral("error: expected iBlowerStatus 9 within 0.015 s, got 3"));
    QCOMPARE(c.command("expect iBlowerStatus 3 within 0.005", 5000), QStringLiteral("ok"));
}

void tst_HostVirtualTime::virtualTimeAdvanceRefused_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("virtualTime");
    QTest::newRow("negative") << QByteArray("advance -1") << true;
    QTest::newRow("not a number") << QByteArray("advance nan") << true;
    QTest::newRow("infinite") << QByteArray("advance inf") << true;
    QTest::newRow("an exponent") << QByteArray("advance 1e9") << true;
    QTest::newRow("beyond an hour") << QByteArray("advance 3600.001") << true;
    QTest::newRow("absurd") << QByteArray("advance 99999999999999999999") << true;
    QTest::newRow("no seconds") << QByteArray("advance") << true;
    QTest::newRow("two") << QByteArray("advance 1 2") << true;
    QTest::newRow("settle takes nothing") << QByteArray("settle 1") << true;
    QTest::newRow("on the real clock") << QByteArray("advance 1") << false;
}

void tst_HostVirtualTime::virtualTimeAdvanceRefused() {
    QFETCH(QByteArray, line);
    QFETCH(bool, virtualTime);
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket, virtualTime ? QStringList{"--virtual-time"} : QStringList{});
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    if (!virtualTime) {
        QCOMPARE(c.command(line), QStringLiteral("error: advance needs --virtual-time: the real "
                                                 "clock moves by itself"));
        return;
    }
    QCOMPARE(c.command("advance 1.5"), QStringLiteral("ok"));
    const QString answer = c.command(line);
    QVERIFY2(answer.startsWith("error: "), qPrintable(answer));
    // Nothing moved: a trace line's time is where the good advance left the clock.
    const QString trace = traceOfEvent(c);
    QVERIFY2(trace.contains(" 1.500 "), qPrintable(trace));
}

void tst_HostVirtualTime::virtualTimeRefusedCombinations_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    QTest::newRow("a window")
        << QStringList{"-platform", "minimal"}
        << QStringLiteral(
               "hmi-host: --virtual-time runs offscreen; a window would show the clock running "
               "ahead of you");
}

void tst_HostVirtualTime::virtualTimeRefusedCombinations() {
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HMI_HOST), args + QStringList{"--virtual-time"});
    const Run r = finished(p);
    QCOMPARE(r.exitCode, 64);
    QCOMPARE(r.errLines, QStringList{line});
}

void tst_HostVirtualTime::virtualTimeWithDisplay_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::newRow("DISPLAY") << "DISPLAY"
                             << ":97";
    QTest::newRow("WAYLAND_DISPLAY") << "WAYLAND_DISPLAY"
                                     << "wayland-97";
    QTest::newRow("QT_QPA_PLATFORM of the desktop") << "QT_QPA_PLATFORM"
                                                    << "xcb";
}

// The README's virtual-time line on a desktop: offscreen, with one line.
void tst_HostVirtualTime::virtualTimeWithDisplay() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert(variable, value);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HMI_HOST),
            {"--virtual-time", "--scenario", QStringLiteral(TEST_SCENARIOS "/expect-pass.scn")});
    const Run r = finished(p);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QCOMPARE(r.errLines.filter(QRegularExpression("^hmi-host: ")),
             QStringList{"hmi-host: --virtual-time runs offscreen: no window is shown"});
}

QTEST_GUILESS_MAIN(tst_HostVirtualTime)
#include "tst_host_virtual_time.moc"
