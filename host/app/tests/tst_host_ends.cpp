// How hmi-host ends when its run is cut short: a crash or SIGKILL keeps every
// recorded line, a fatal signal says where it struck, and a closed stdout or a
// file-size limit end it with its outputs and its exit code.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_run.h"

namespace {

// The host as a shell would start it in a hostile corner: no core dumps (they
// would land in the test's folder), stdout a pipe nobody reads, a file-size
// limit with SIGXFSZ at its default.
class Child : public QProcess {
public:
    bool closedStdout = false;
    qint64 fileSizeLimit = -1;

protected:
    void setupChildProcess() override {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (closedStdout) {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::dup2(ends[1], STDOUT_FILENO);
                ::close(ends[0]);
                ::close(ends[1]);
            }
        }
        if (fileSizeLimit >= 0) {
            const rlimit r{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &r);
        }
    }
};

QStringList fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A scenario whose third line is a dump and that would run for a minute.
const QByteArray kLong = "0 sensor rl 40\n0.2 reverse on\n+0 dump\n60 end\n";

} // namespace

class tst_HostEnds : public QObject {
    Q_OBJECT
private slots:
    void crashKeepsRecording_data();
    void crashKeepsRecording();
    void endsWithOutputs_data();
    void endsWithOutputs();
    void firstSignalEnds_data();
    void firstSignalEnds();
    void hungHostEnds_data();
    void hungHostEnds();
    void ownScreensTornDown();
};

void tst_HostEnds::crashKeepsRecording_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGABRT") << int(SIGABRT);
}

void tst_HostEnds::crashKeepsRecording() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString scenario = hostrun::writeFile(dir.filePath("long.scn"), kLong);
    const QString recording = dir.filePath("rec.scn");
    Child p;
    p.setWorkingDirectory(dir.path());
    // Under AddressSanitizer its own handler would take the fault and exit
    // normally; the host's handler is what is under test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":handle_segv=0:handle_sigbus=0");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HMI_HOST),
            {"--offscreen", "--scenario", scenario, "--record", recording});
    QVERIFY(hostrun::waitForDump(p));
    ::kill(static_cast<pid_t>(p.processId()), signal);
    QVERIFY(p.waitForFinished(30000));
    // Ended by the signal itself, as it would have been without the host's handler.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(p.exitCode(), signal);
    const QString partial = recording + ".partial";
    const QStringList lines = fileLines(partial);
    QVERIFY2(lines.contains("0.000 sensor rl 40") &&
                 !lines.filter(QRegularExpression("^0\\.2\\d\\d reverse on$")).isEmpty(),
             qPrintable(lines.join('\n')));
    QVERIFY(!QFile::exists(recording));
    const QStringList err = QString::fromUtf8(p.readAllStandardError()).split('\n');
    const QString fatal = QStringLiteral("hmi-host: %1 while playing %2:3; the recording so far "
                                         "is in %3")
                              .arg(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT", scenario, partial);
    QCOMPARE(err.contains(fatal), signal != SIGKILL);
}

void tst_HostEnds::endsWithOutputs_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // the one line of the host's
    QTest::addColumn<bool>("dumped");
    QTest::newRow("closed stdout")
        << "closed stdout" << 74 << "hmi-host: cannot write the standard output: " << true;
    QTest::newRow("file-size limit")
        << "file-size limit" << 74 << "hmi-host: cannot write the state dump DUMP: " << false;
}

void tst_HostEnds::endsWithOutputs() {
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QFETCH(bool, dumped);
    QTemporaryDir dir;
    // Short enough to be recorded under the limit, which the dump is not.
    const QString scenario = hostrun::writeFile(dir.filePath("s.scn"), "0 sensor rl 40\n0.2 end\n");
    const QString recording = dir.filePath("rec.scn");
    const QString dump = dir.filePath("state.json");
    Child p;
    p.closedStdout = how == "closed stdout";
    p.fileSizeLimit = how == "file-size limit" ? 120 : -1;
    if (p.fileSizeLimit >= 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QML_DISABLE_DISK_CACHE", "1"); // Qt's cache would be cut too
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--trace", "--scenario", scenario, "--record",
                                       recording, "--dump-state", dump});
    QVERIFY(p.waitForFinished(30000));
    const QStringList err = QString::fromUtf8(p.readAllStandardError())
                                .split('\n')
                                .filter(QRegularExpression("^hmi-host: "));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == exitCode,
             qPrintable(QString::number(p.exitCode()) + ' ' + err.join('\n')));
    QVERIFY2(err.size() == 1 && err[0].startsWith(line.replace("DUMP", dump)),
             qPrintable(err.join('\n')));
    const QStringList recorded = fileLines(recording);
    QVERIFY2(recorded.contains("0.000 sensor rl 40") && recorded.last().endsWith(" end"),
             qPrintable(recorded.join('\n')));
    QCOMPARE(QFile::exists(dump), dumped);
}

// The built-in screens, but the system screen's binding never returns once it
// shows: a script caught in a loop.
QString stuckScreens(const QString& dir) {
    QProcess p;
    p.start(QStringLiteral(HMI_HOST), {"--export-qml", dir});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    QFile f(dir + "/SystemScreen.qml");
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QByteArray qml = f.readAll();
    f.close();
    const int item = qml.indexOf("\nItem {\n");
    if (item < 0)
        return QString();
    qml.insert(item + 8, "    property int spin: { if (!visible) return 0; "
                         "console.warn(\"spinning\"); for (;;) {} }\n");
    return hostrun::writeFile(f.fileName(), qml).isEmpty() ? QString() : dir;
}

void tst_HostEnds::firstSignalEnds_data() {
    QTest::addColumn<QString>("where"); // what the host waits on when the signal comes
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // the one line of the host's, if any
    QTest::newRow("pipe output")
        << "pipe output" << int(SIGTERM) << 128 + SIGTERM
        << "hmi-host: cannot write the state dump DUMP: no one read the pipe before the host "
           "was stopped";
    QTest::newRow("pipe output, SIGINT")
        << "pipe output" << int(SIGINT) << 128 + SIGINT
        << "hmi-host: cannot write the state dump DUMP: no one read the pipe before the host "
           "was stopped";
    QTest::newRow("scenario pipe") << "scenario pipe" << int(SIGTERM) << 128 + SIGTERM << "";
    QTest::newRow("screenshots at time 0") << "screenshots at time 0" << int(SIGTERM) << 0 << "";
    QTest::newRow("script that never returns")
        << "script that never returns" << int(SIGHUP) << 0 << "";
}

// One signal is enough: the host ends on its own, with what it can write
// written, and not by its last resort (ending after 5 s, outputs unwritten).
void tst_HostEnds::firstSignalEnds() {
    QFETCH(QString, where);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString recording = dir.filePath("rec.scn");
    QString dump = dir.filePath("state.json");
    const QString shots = dir.filePath("shots");
    QString scenario = hostrun::writeFile(dir.filePath("long.scn"), kLong);
    QStringList args = {"--offscreen", "--record", recording};
    QProcess::ProcessChannel channel = QProcess::StandardOutput;
    QByteArray ready = "{\"controller\"";
    if (where == "pipe output") {
        dump = fifo; // nobody reads it: opening it would never return
    } else if (where == "scenario pipe") {
        scenario = fifo; // nobody writes it
        channel = QProcess::StandardError;
        ready = "waiting for the scenario from the pipe";
    } else if (where == "screenshots at time 0") {
        // Each waits for a frame before the event loop runs; with a control
        // socket the host would stay up after the scenario.
        QByteArray lines;
        for (int i = 0; i < 40; ++i)
            lines += "0 screenshot s" + QByteArray::number(i) + '\n';
        scenario = hostrun::writeFile(dir.filePath("shots.scn"), lines + "60 end\n");
        args << "--screenshot-dir" << shots << "--control" << dir.filePath("ctl");
        ready = "screenshot ";
    } else if (where == "script that never returns") {
        const QString screens = stuckScreens(dir.filePath("screens"));
        QVERIFY(!screens.isEmpty());
        scenario = hostrun::writeFile(dir.filePath("stuck.scn"),
                                      "0 sensor rl 40\n0.2 show system\n60 end\n");
        args << "--qml" << screens;
        channel = QProcess::StandardError;
        ready = "spinning";
    }
    args << "--scenario" << scenario << "--dump-state" << dump;
    Child p;
    p.start(QStringLiteral(HMI_HOST), args);
    QByteArray seen;
    QVERIFY2(hostrun::waitForText(p, channel, ready, &seen, 60000), seen.constData());
    ::kill(static_cast<pid_t>(p.processId()), signal);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray rest = p.readAllStandardError();
    const QStringList err =
        QString::fromUtf8(channel == QProcess::StandardError ? seen + rest : rest)
            .split('\n')
            .filter(QRegularExpression("^hmi-host: (?!waiting)"));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == exitCode,
             qPrintable(QString::number(p.exitCode()) + '\n' + err.join('\n')));
    QCOMPARE(err, line.isEmpty() ? QStringList() : QStringList{line.replace("DUMP", dump)});
    if (where == "scenario pipe") {
        // Stopped before anything began: nothing to write.
        QVERIFY(!QFile::exists(recording) && !QFile::exists(dump));
        return;
    }
    // The recording is in place, whole; the dump too where it had a file.
    QVERIFY(!QFile::exists(recording + ".partial"));
    QVERIFY2(fileLines(recording).last().endsWith(" end"),
             qPrintable(fileLines(recording).join('\n')));
    if (dump != fifo)
        QVERIFY(!hostrun::readText(dump).isEmpty());
    // The screenshots still due were not waited for.
    if (where == "screenshots at time 0")
        QVERIFY(QDir(shots).entryList(QDir::Files).size() < 40);
}

void tst_HostEnds::hungHostEnds_data() {
    QTest::addColumn<int>("stops");
    QTest::newRow("one signal: the watchdog ends it") << 1;
    QTest::newRow("a second signal: at once") << 2;
}

// A host that never comes back to its event loop (blocked writing its
// recording into a pipe that is read no further) still ends on a signal: 5 s
// later by its watchdog, with 128 + the signal and one line, or at once by a
// second signal.
void tst_HostEnds::hungHostEnds() {
    QFETCH(int, stops);
    QTemporaryDir dir;
    const QString fifo = dir.filePath("recording");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QByteArray lines;
    for (int i = 0; i < 8000; ++i)
        lines += "+0 sensor rl " + QByteArray::number(40 + i % 2) + '\n';
    const QString scenario = hostrun::writeFile(dir.filePath("many.scn"), lines + "60 end\n");
    Child p;
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--scenario", scenario, "--record", fifo});
    // The pipe full: the host waits in its write.
    int queued = 0;
    QElapsedTimer clock;
    clock.start();
    while (queued < 60000 && clock.elapsed() < 60000) {
        QTest::qWait(20);
        ::ioctl(reader, FIONREAD, &queued);
    }
    QVERIFY2(queued >= 60000, qPrintable(QString::number(queued)));
    const auto pid = static_cast<pid_t>(p.processId());
    ::kill(pid, SIGTERM);
    if (stops == 2) {
        QTest::qWait(300);
        ::kill(pid, SIGTERM);
    }
    QVERIFY(p.waitForFinished(60000));
    ::close(reader);
    const QStringList err = QString::fromUtf8(p.readAllStandardError())
                                .split('\n')
                                .filter(QRegularExpression("^hmi-host: "));
    if (stops == 2) {
        // The second one is not handled: its default action ends the host.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QCOMPARE(err, QStringList());
        return;
    }
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 128 + SIGTERM);
    QCOMPARE(err, QStringList{"hmi-host: ended 5 s after the signal without writing the outputs: "
                              "the host did not come back to its event loop"});
}

// The built-in screens run nothing when they are destroyed, so the host ends
// its process without tearing them down; those of --qml may, and are torn
// down as before.
void tst_HostEnds::ownScreensTornDown() {
    QTemporaryDir dir;
    const QString screens = dir.filePath("screens");
    QProcess exporter;
    exporter.start(QStringLiteral(HMI_HOST), {"--export-qml", screens});
    QVERIFY(exporter.waitForFinished(60000) && exporter.exitCode() == 0);
    QFile f(screens + "/Display.qml");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray qml = f.readAll();
    f.close();
    const int root = qml.indexOf("\nRectangle {\n");
    QVERIFY(root >= 0);
    qml.insert(root + 13, "    Component.onDestruction: console.warn(\"display destroyed\")\n");
    QVERIFY(!hostrun::writeFile(f.fileName(), qml).isEmpty());
    const QString scenario = hostrun::writeFile(dir.filePath("s.scn"), "0.1 show parking\n");
    const hostrun::Run r = hostrun::runHost(
        {"--offscreen", "--virtual-time", "--qml", screens, "--scenario", scenario});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QVERIFY2(r.errLines.filter("display destroyed").size() == 1, qPrintable(r.errLines.join('\n')));
}

QTEST_GUILESS_MAIN(tst_HostEnds)
#include "tst_host_ends.moc"
