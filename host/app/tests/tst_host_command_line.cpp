// hmi-host's command line and exit codes, its clean end on SIGINT and
// SIGTERM, and the default run script.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include "host_bench.h"

using namespace bench;

// Runs the built hmi-host as a child process and judges it from outside, by exit code, output and
// the files it leaves behind. Two tests are table-driven: Qt Test runs the slot once per row of
// its _data function, and QFETCH reads the row's columns by name and type. The signal test needs a
// strict order: host started, dump seen, signal sent, process finished, and only then are the
// recording and state files read.
class tst_HostCommandLine : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void signalEndsCleanly_data();
    void signalEndsCleanly();
    void runDefaultKeepsOtherFiles();
};

void tst_HostCommandLine::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // AC_PROJECT_VERSION has to be a string literal, as adjacent literals are joined at compile
    // time.
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("hmi-host " AC_PROJECT_VERSION "\n");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--control <PATH>";
    QTest::newRow("option=value and Qt's -platform")
        << QStringList{"--scenario=" + fixture("expect-pass"), "-platform", "offscreen"} << 0
        << "expect-pass.scn finished";
    // 64 and 73 are the sysexits.h codes for wrong usage and for an output file that can't be
    // created.
    QTest::newRow("bad trace format") << QStringList{"--trace-format", "xml"} << 64 << "";
    QTest::newRow("trace format in capitals")
        << QStringList{"--trace-format", "JSON", "--trace", "--scenario=" + fixture("expect-pass")}
        << 0 << "\"direction\":\"";
    QTest::newRow("stray argument") << QStringList{"tour.scn"} << 64 << "";
    QTest::newRow("report folder missing")
        << QStringList{"--junit", "/nonexistent/folder/report.xml"} << 73 << "";
}

void tst_HostCommandLine::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const Run r = run(QStringLiteral(HMI_HOST), args);
    QCOMPARE(r.exitCode, exitCode);
    // Expected text ending in a newline must be the whole output, as for --version; other text
    // need only occur in it, as for --help.
    QVERIFY2(out.endsWith('\n') ? r.out == out : r.out.contains(out), qPrintable(r.out));
    // The != is an exclusive or: the single error line either points to --help or names the values
    // --trace-format takes. Both or neither fails.
    if (exitCode == 64)
        QVERIFY2(r.errLines.size() == 1 && r.errLines[0].endsWith("(see --help)") !=
                                               r.errLines[0].contains("--trace-format takes"),
                 qPrintable(r.errLines.join('\n')));
    if (exitCode == 73)
        QVERIFY2(
            r.errLines.size() == 1 &&
                r.errLines[0].startsWith(
                    "hmi-host: cannot write the JUnit report /nonexistent/folder/report.xml: "),
            qPrintable(r.errLines.join('\n')));
}

void tst_HostCommandLine::signalEndsCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_HostCommandLine::signalEndsCleanly() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    // The end at 60 s keeps the scenario running long after the dump at 0.2 s, so the signal lands
    // in the middle of it.
    const QString scenario = writeFile(dir, "long.scn",
                                       "0 sensor rl 40\n0.2 reverse on\n+0 expect screen camera\n"
                                       "+0 dump\n60 end\n");
    const QString recording = dir.filePath("rec.scn");
    const QString dump = dir.filePath("state.json");
    QProcess p;
    p.start(QStringLiteral(HMI_HOST),
            {"--offscreen", "--scenario", scenario, "--record", recording, "--dump-state", dump});
    // Signalling earlier could hit the host before it handles signals, and the default action
    // would kill it.
    QVERIFY(hostrun::waitForDump(p));
    ::kill(static_cast<pid_t>(p.processId()), signal);
    const Run r = finished(p);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The closing end line shows that the recording was completed, not just cut off by the signal.
    QVERIFY2(lines.contains("0.000 sensor rl 40") && lines.last().endsWith(" end"),
             qPrintable(lines.join('\n')));
    const QJsonObject state = readJson(dump);
    QCOMPARE(state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
}

void tst_HostCommandLine::runDefaultKeepsOtherFiles() {
    QTemporaryDir dir;
    const QString shots = dir.filePath("shots");
    QVERIFY(QDir().mkpath(shots));
    const QString foreign = writeFile(dir, "shots/holiday.png", "not ours");
    const QString scenario =
        writeFile(dir, "short.scn", "0.3 screenshot short-climate\n+0 expect screen climate\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With neither display variable set, the run doesn't depend on the desktop the test is started
    // from.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("AC_SCREENSHOT_DIR", shots);
    p.setProcessEnvironment(env);
    p.start("bash",
            {QStringLiteral(RUN_DEFAULT), QStringLiteral(BUILD_DIR), "--scenario", scenario});
    const Run r = finished(p);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.errLines.join('\n')));
    QVERIFY(QFile::exists(foreign));
    QVERIFY(QFile::exists(shots + "/short-climate.png"));
    // The scenario passed in must replace the tour, not run in addition to it.
    QVERIFY2(r.out.contains("offscreen on " + scenario) && !r.out.contains("tour.scn"),
             qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_HostCommandLine)
#include "tst_host_command_line.moc"
