// hmi-host's control socket, through hmi-ctl and a raw client: a session
// driven live, the line protocol and its limits, clients that start fresh, are
// slow or refused, the socket's owner and folder, running out of descriptors.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "host_bench.h"

using namespace bench;

namespace ControlLimits {
constexpr int kMaxLine = 64 * 1024; // the longest line the host takes
}

class tst_HostControl : public QObject {
    Q_OBJECT
private slots:
    void controlSession();
    void controlProtocol();
    void controlLines_data();
    void controlLines();
    void controlClientStartsFresh();
    void signalsLoggedOnce_data();
    void signalsLoggedOnce();
    void controlSlowClientsDropped();
    void controlLineEnds();
    void quitKeepsPendingInReport();
    void controlRefused_data();
    void controlRefused();
    void controlSocketOwner_data();
    void controlSocketOwner();
    void controlOutOfDescriptors();
    void controlRuntimeFolder_data();
    void controlRuntimeFolder();
    void controlRefusesBadCall();
    void goneClientQuiet_data();
    void goneClientQuiet();

private:
    // c connected to the host that the rows of controlLines and signalsLoggedOnce
    // share, started on first use.
    bool connectShared(RawClient* c) {
        if (!m_linesHost) {
            m_linesHost.reset(new LiveHost(m_linesDir.filePath("hmi.sock")));
            if (!m_linesHost->ready())
                return false;
        }
        return c->connect(m_linesDir.filePath("hmi.sock"));
    }

    QTemporaryDir m_linesDir;
    std::unique_ptr<LiveHost> m_linesHost;
};

void tst_HostControl::controlSession() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    const QString dump = dir.filePath("final.json");
    LiveHost live(socket, {"--dump-state", dump});
    QVERIFY(live.ready());
    Run c = ctl({socket, "reverse", "on"});
    QVERIFY2(c.exitCode == 0, qPrintable(c.errLines.join('\n')));
    c = ctl({socket, "seat", "passengerheat", "2"});
    QVERIFY2(c.exitCode == 0, qPrintable(c.errLines.join('\n')));
    const QString commands = writeFile(dir, "approach.txt",
                                       "# an obstacle closes in behind the car\n"
                                       "sensor rlm 120\n"
                                       "ramp sensor rlm 120 25 0.6\n"
                                       "expect iPDCZoneRLMStatus 4 within 3\n"
                                       "expect iPDCZoneCStatus 15\n"
                                       "expect screen camera\n");
    c = ctl({"--file", commands, socket});
    QVERIFY2(c.exitCode == 0, qPrintable(c.errLines.join('\n')));
    // An expectation that does not hold is the client's exit status.
    c = ctl({socket, "expect", "screen", "climate", "within", "0.2"});
    QCOMPARE(c.exitCode, 1);
    QCOMPARE(c.errLines, QStringList{"error: expected screen climate within 0.2 s, got camera"});
    c = ctl({socket, "dump"});
    QCOMPARE(c.exitCode, 0);
    const QJsonObject now = QJsonDocument::fromJson(c.out.toUtf8()).object();
    QCOMPARE(now.value("controller").toObject().value("iCVBSStatus").toInt(), 1);
    QCOMPARE(now.value("vehicle").toObject().value("sensorDistance").toArray().at(5).toInt(), 25);

    // The client's failed expectation fails the run, as a file's would.
    const Run r = live.stop(SIGTERM);
    QVERIFY2(r.exitCode == 1, qPrintable(r.errLines.join('\n')));
    const QJsonObject final = readJson(dump);
    QCOMPARE(final.value("controller").toObject().value("iPDCZoneCStatus").toInt(), 15);
    QCOMPARE(final.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
    QCOMPARE(final.value("vehicle").toObject().value("reverse").toBool(), true);
    // Seat levels are numbers, not characters.
    QCOMPARE(final.value("vehicle").toObject().value("seat").toArray(), (QJsonArray{0, 2, 0, 0}));
    QVERIFY2(!QFile::exists(socket), "the socket stays behind");
}

void tst_HostControl::controlProtocol() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(socket).constData(), &st), 0);
    QVERIFY2((st.st_mode & 077) == 0, qPrintable(QString::number(st.st_mode, 8)));

    RawClient a, b;
    QVERIFY(a.connect(socket) && b.connect(socket));
    QCOMPARE(a.command("trace on"), QStringLiteral("ok"));
    QCOMPARE(b.command("reverse on"), QStringLiteral("ok"));
    QCOMPARE(b.command("expect screen camera"), QStringLiteral("ok"));
    // a traces what b caused, between its own answers.
    QStringList traces;
    a.send("trace off\n");
    QCOMPARE(a.answer(&traces), QStringLiteral("ok"));
    QVERIFY2(!traces.filter("< notify  kind 2 reverse status 1").isEmpty(),
             qPrintable(traces.join('\n')));
    QCOMPARE(b.command("fly away"), QStringLiteral("error: unknown command 'fly'"));
    QCOMPARE(b.command(QByteArray("reverse \x01\xff off")),
             QStringLiteral("error: not a line of text (control characters or bad UTF-8)"));
    QCOMPARE(b.command(QByteArray("reverse o\0ff", 12)),
             QStringLiteral("error: not a line of text (control characters or bad UTF-8)"));
    QCOMPARE(b.command("screenshot ../../x"),
             QStringLiteral("error: screenshot: '../../x' is not a plain file name"));

    // A line cut off by a disconnect never runs.
    {
        RawClient c;
        QVERIFY(c.connect(socket));
        c.send("reverse off");
        c.socket().disconnectFromServer();
    }
    // A waiting expect of one client does not hold up another.
    a.send("expect iCVBSStatus 0 within 10\n");
    QCOMPARE(b.command("expect iCVBSStatus 1 within 0.5"), QStringLiteral("ok"));
    QCOMPARE(b.command("reverse off"), QStringLiteral("ok"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));

    // An over-long line closes that connection only.
    RawClient d;
    QVERIFY(d.connect(socket));
    d.send(QByteArray(1024 * 1024, 'x'));
    QVERIFY(d.answer().startsWith("error: line longer than 65536 bytes"));
    QVERIFY(d.closedByHost());
    QCOMPARE(b.command("expect iCVBSStatus 1 within 0"),
             QStringLiteral("error: expected iCVBSStatus 1 within 0 s, got 0"));

    // quit while another client traces and waits: the host ends all the same.
    QCOMPARE(a.command("trace on"), QStringLiteral("ok"));
    a.send("expect iCVBSStatus 5 within 60\n");
    QCOMPARE(b.command("quit"), QStringLiteral("ok"));
    const Run r = live.wait();
    QVERIFY2(r.exitCode == 1, qPrintable(r.errLines.join('\n'))); // the expects that failed
}

void tst_HostControl::controlLines_data() {
    // The bytes of a line (without its LF) and the answer.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("answer");
    const QString notText =
        QStringLiteral("error: not a line of text (control characters or bad UTF-8)");
    QTest::newRow("empty line") << QByteArray() << "ok";
    QTest::newRow("CR LF") << QByteArray("reverse on\r") << "ok";
    QTest::newRow("tab between words") << QByteArray("reverse\toff") << "ok";
    QTest::newRow("UTF-8 text") << QByteArray("tap gr\xc3\xbcn") << "error: no item named 'grün'";
    QTest::newRow("bad UTF-8") << QByteArray("reverse \xff off") << notText;
    QTest::newRow("cut inside a character") << QByteArray("reverse o\xc3") << notText;
    // Named at once, not after the deadline.
    QTest::newRow("unknown signal")
        << QByteArray("expect signal nope within 60")
        << "error: expected signal nope within 60 s, got no controller signal named 'nope'";
}

void tst_HostControl::controlLines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, answer);
    RawClient c;
    QVERIFY(connectShared(&c));
    QCOMPARE(c.command(line), answer);
}

void tst_HostControl::controlClientStartsFresh() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    RawClient a;
    QVERIFY(a.connect(socket));
    QCOMPARE(a.command("reverse on"), QStringLiteral("ok"));
    QCOMPARE(a.command("expect signal cvbsStatusChanged"), QStringLiteral("ok"));
    // What came before a client connected is not what its first expect sees.
    RawClient b;
    QVERIFY(b.connect(socket));
    QVERIFY(b.command("expect signal cvbsStatusChanged within 0.3").startsWith("error: "));
    QCOMPARE(b.command("reverse off"), QStringLiteral("ok"));
    QCOMPARE(b.command("expect signal cvbsStatusChanged"), QStringLiteral("ok"));
}

void tst_HostControl::signalsLoggedOnce_data() {
    // A command, and a signal of the controller it makes exactly once.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("ignition") << QByteArray("clamp acc") << QByteArray("ignitionStateChange true");
    QTest::newRow("reverse") << QByteArray("reverse on") << QByteArray("cvbsStatusChanged");
    QTest::newRow("rear PDC") << QByteArray("pdc rear on") << QByteArray("pdcchange");
}

void tst_HostControl::signalsLoggedOnce() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, signal);
    RawClient c;
    QVERIFY(connectShared(&c));
    QCOMPARE(c.command(command), QStringLiteral("ok"));
    // Logged once, never twice: a second entry fails the count.
    QCOMPARE(c.command("expect signal " + signal + " count 1 within 2"), QStringLiteral("ok"));
    QCOMPARE(c.command("expect signal " + signal + " count 1 within 0.3"), QStringLiteral("ok"));
}

void tst_HostControl::controlSlowClientsDropped() {
    // 60,000 PDC frames at one instant: about 14 MB of trace for each tracing
    // client, under the bound of one client, over that of three together.
    QTemporaryDir dir;
    QByteArray frame = "notify 1900";
    for (int b = 0; b < 63; ++b)
        frame += ' ' + QByteArray::number(b);
    QByteArray burst = "3 " + frame + '\n';
    for (int i = 1; i < 60000; ++i)
        burst += "+0 " + frame + '\n';
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket, {"--scenario", writeFile(dir, "burst.scn", burst)});
    QVERIFY(live.ready());
    RawClient silent[3];
    for (RawClient& c : silent) {
        QVERIFY(c.connect(socket));
        c.send("trace on\n"); // and never read again
    }
    // The reader keeps up with the burst; the others are judged once it is over.
    RawClient reader;
    QVERIFY(reader.connect(socket));
    // The answer waits for the burst, which takes its time under the sanitizers.
    QCOMPARE(reader.command("expect signal pdcchange within 30", 60000), QStringLiteral("ok"));
    QCOMPARE(reader.command("reverse on"), QStringLiteral("ok"));
    int dropped = 0;
    for (RawClient& c : silent)
        dropped += c.closedByHost(2000) ? 1 : 0; // only what the kernel holds is left
    QVERIFY2(dropped > 0, "no client that stopped reading was dropped");
    const Run r = live.stop(SIGTERM);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(hostLines(r.errLines).filter("control client dropped: it stopped reading").size(),
             dropped);
}

// Where one answer and one line end: an answer's data lines are its own, a
// line of exactly the longest length is taken wherever its end arrives, and a
// client that stops reading is dropped at its own bound, also when it is alone.
void tst_HostControl::controlLineEnds() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    RawClient a;
    QVERIFY(a.connect(socket));
    a.send("dump\n");
    QVERIFY(a.answer().startsWith('{'));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(a.command("reverse on"), QStringLiteral("ok"));

    RawClient c;
    QVERIFY(c.connect(socket));
    c.send('#' + QByteArray(ControlLimits::kMaxLine - 1, 'x'));
    QTest::qWait(100);
    QCOMPARE(c.command(QByteArray()), QStringLiteral("ok"));
    QCOMPARE(c.command("reverse off"), QStringLiteral("ok"));
    c.send('#' + QByteArray(ControlLimits::kMaxLine, 'x'));
    QTest::qWait(100);
    c.send("\n");
    QVERIFY(c.answer().startsWith("error: line longer than 65536 bytes"));
    QVERIFY(c.closedByHost());

    // About 26 MB of answers: over one client's 16 MiB, under all clients' 32.
    // A socket of its own: QLocalSocket would read whatever comes.
    const int slow = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(socket).constData(), sizeof addr.sun_path - 1);
    QVERIFY(::connect(slow, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0);
    const QByteArray helps = QByteArray("help\n").repeated(6000);
    QCOMPARE(::write(slow, helps.constData(), size_t(helps.size())), ssize_t(helps.size()));
    bool dropped = false;
    QElapsedTimer waited;
    waited.start();
    while (!dropped && waited.elapsed() < 20000) {
        pollfd p{slow, POLLRDHUP, 0};
        dropped = ::poll(&p, 1, 100) > 0 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
    }
    ::close(slow);
    QVERIFY2(dropped, "a client that stopped reading was kept for 20 s");
    QCOMPARE(a.command("reverse on"), QStringLiteral("ok"));
    const Run r = live.stop(SIGTERM);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(hostLines(r.errLines).filter("over its own bound").size(), 1);
}

void tst_HostControl::quitKeepsPendingInReport() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    const QString junit = dir.filePath("report.xml");
    LiveHost live(socket, {"--junit", junit});
    QVERIFY(live.ready());
    RawClient a, b;
    QVERIFY(a.connect(socket) && b.connect(socket));
    a.send("expect iCVBSStatus 5 within 60\n");
    QCOMPARE(b.command("expect iCVBSStatus 0"), QStringLiteral("ok"));
    QCOMPARE(b.command("quit"), QStringLiteral("ok"));
    const Run r = live.wait();
    QVERIFY2(r.exitCode == 5, qPrintable(r.errLines.join('\n'))); // one never finished
    const Report report = readJUnit(junit);
    QVERIFY(report.parsed);
    // The quit ended a's expectation: there, as not finished.
    QCOMPARE(report.cases,
             (QStringList{"expect iCVBSStatus 0",
                          "expect iCVBSStatus 5: skipped: not finished: the session ended first"}));
    QCOMPARE(report.counts.value("skipped"), 1);
}

void tst_HostControl::controlRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("a file") << "EXISTING"
                            << "hmi-host: cannot open the control socket %1: it is not a socket";
    QTest::newRow("a device") << "/dev/null"
                              << "hmi-host: cannot open the control socket %1: it is not a socket";
    QTest::newRow("a folder") << "DIR/."
                              << "hmi-host: cannot open the control socket %1: it is not a socket";
    QTest::newRow("the folder above") << "DIR/.."
                                      << "hmi-host: cannot open the control socket %1: it is not "
                                         "a socket";
    QTest::newRow("folder missing")
        << "DIR/no/such/folder/hmi.sock"
        << "hmi-host: cannot open the control socket %1: no folder DIR/no/such/folder";
}

void tst_HostControl::controlRefused() {
    QFETCH(QString, path);
    QFETCH(QString, line);
    QTemporaryDir dir;
    if (path == "EXISTING")
        path = writeFile(dir, "taken", "not a socket");
    path.replace("DIR", dir.path());
    const Run r = host({"--control", path});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0] == line.arg(path).replace("DIR", dir.path()),
             qPrintable(r.errLines.join('\n')));
    if (path.endsWith("taken"))
        QVERIFY(QFile::exists(path));
}

void tst_HostControl::controlSocketOwner_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("starts");
    QTest::newRow("a stale socket is taken over") << "stale" << true;
    QTest::newRow("a live socket is refused") << "live" << false;
    QTest::newRow("another host's socket stays at the end") << "replaced" << true;
}

void tst_HostControl::controlSocketOwner() {
    QFETCH(QString, before);
    QFETCH(bool, starts);
    QTemporaryDir dir;
    const QString path = dir.filePath("hmi.sock");
    QLocalServer other; // a host of someone else's at the path
    if (before == "stale") {
        // What a host that crashed leaves: a socket file no one listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, QFile::encodeName(path).constData());
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        ::close(fd);
    } else if (before == "live") {
        QVERIFY(other.listen(path));
    }
    if (!starts) {
        const Run r = host({"--control", path});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.errLines.size() == 1 && r.errLines[0].contains("exists already"),
                 qPrintable(r.errLines.join('\n')));
    } else {
        LiveHost live(path);
        QVERIFY(live.ready());
        if (before == "replaced")
            QVERIFY(QFile::remove(path) && other.listen(path));
        QCOMPARE(live.stop(SIGTERM).exitCode, 0);
    }
    // The host removes its own socket and no one else's.
    QCOMPARE(QFile::exists(path), other.isListening());
}

void tst_HostControl::controlOutOfDescriptors() {
#ifdef AC_SANITIZED
    // UBSan's vptr check reads memory through a pipe; with every descriptor of
    // the host taken it cannot, and reports each object as of an invalid type.
    QSKIP("UBSan's vptr check needs a free descriptor, which this test takes");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("hmi.sock");
    LiveHost live(path, {}, 64);
    QVERIFY(live.ready());
    // More clients than the host has descriptors for.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 80; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        QVERIFY(clients.back()->connect(path));
    }
    QTest::qWait(500);
    clients.clear();
    // Once the host has seen them go, a new client is answered.
    QString answer;
    for (int attempt = 0; attempt < 20 && answer != "ok"; ++attempt) {
        RawClient after;
        QVERIFY(after.connect(path));
        answer = after.command("quit");
        if (answer != "ok")
            QTest::qWait(250);
    }
    QCOMPARE(answer, QStringLiteral("ok"));
    const Run r = live.wait();
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(hostLines(r.errLines).filter("control client refused: ").size(), 1);
}

void tst_HostControl::controlRuntimeFolder_data() {
    QTest::addColumn<bool>("planted");   // the folder is there already, another user's
    QTest::addColumn<int>("folderMode"); // the folder's mode when it is there already, or 0
    QTest::addColumn<bool>("starts");
    QTest::newRow("made private") << false << 0 << true;
    QTest::newRow("own and private") << false << 0700 << true;
    QTest::newRow("own but open to others") << false << 0777 << false;
    QTest::newRow("another user's") << true << 0700 << false;
}

void tst_HostControl::controlRuntimeFolder() {
    QFETCH(bool, planted);
    QFETCH(int, folderMode);
    QFETCH(bool, starts);
    if (planted && ::geteuid() != 0)
        QSKIP("giving a folder to another user takes root");
    // A bare name without $XDG_RUNTIME_DIR, the temporary folder this test's.
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString folder = tmp.filePath(QStringLiteral("hmi-host-runtime-%1").arg(::getuid()));
    if (folderMode != 0) {
        QVERIFY(QDir().mkdir(folder) &&
                ::chmod(QFile::encodeName(folder).constData(), folderMode) == 0);
        QVERIFY(!planted || ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    QProcess p;
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--control", "hmi.sock"});
    bool up = false;
    QByteArray out;
    while (!up && p.state() != QProcess::NotRunning && p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        up = out.contains("control socket " + QFile::encodeName(folder) + "/hmi.sock");
    }
    // hmi-ctl finds the host by the same name.
    const Run quit = up ? ctl({"hmi.sock", "quit"}) : Run();
    const Run r = finished(p);
    qputenv("TMPDIR", savedTmp);
    if (!savedRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    QCOMPARE(up, starts);
    if (starts) {
        QCOMPARE(quit.exitCode, 0);
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFile::Permissions());
    } else {
        // Its one line, before Qt could warn about the runtime folder.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.errLines.size() == 1 &&
                     r.errLines.last().endsWith("is not the user's own and private"),
                 qPrintable(r.errLines.join('\n')));
    }
}

void tst_HostControl::controlRefusesBadCall() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    QCOMPARE(c.command("call getPDCInfo 1"),
             QStringLiteral("error: call: getPDCInfo takes 0 argument(s), not 1"));
    QCOMPARE(c.command("set iCVBSStatus 1"),
             QStringLiteral("error: set: 'iCVBSStatus' is read-only"));
    QCOMPARE(c.command("call setAdjustmentPageStatus"), QStringLiteral("ok"));
    QCOMPARE(c.command("expect getAdjustmentPageStatus() 0"), QStringLiteral("ok"));
    QCOMPARE(c.command("quit"), QStringLiteral("ok"));
}

void tst_HostControl::goneClientQuiet_data() {
    QTest::addColumn<QByteArray>("line"); // sent many times before the client goes
    QTest::newRow("answered at once") << QByteArray("reverse on\n");
    QTest::newRow("answered later") << QByteArray("expect iCVBSStatus 1 within 0.001\n");
}

// A client that sent many lines and went away costs the host no warning per
// line; the host carries on for the others.
void tst_HostControl::goneClientQuiet() {
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    {
        RawClient gone;
        QVERIFY(gone.connect(socket));
        gone.send(line.repeated(30000));
        gone.socket().abort();
    }
    RawClient b;
    QVERIFY(b.connect(socket));
    QCOMPARE(b.command("reverse off"), QStringLiteral("ok"));
    QCOMPARE(b.command("quit"), QStringLiteral("ok"));
    const Run r = live.wait();
    QCOMPARE(r.exitCode, 0);
    const QStringList others = r.errLines.filter(QRegularExpression("^(?!\\[HMI\\])"));
    QVERIFY2(
        others.isEmpty(),
        qPrintable(QStringLiteral("%1 lines, first: %2").arg(others.size()).arg(others.value(0))));
}

QTEST_GUILESS_MAIN(tst_HostControl)
#include "tst_host_control.moc"
