// hmi-host as a test bench: expect lines and their messages, the JUnit report,
// live control through hmi-ctl and the socket, ramps, the JSON trace, the
// command line, the end on SIGINT/SIGTERM and the default run script.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "host_run.h"

namespace {

using hostrun::finished;
using hostrun::Run;

// Closing the write channel gives the program an end of file on its standard input. One that reads
// commands from there would otherwise wait for more.
Run run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    return finished(p);
}

// Puts --offscreen first, so the tests need no display. A test of the platform choice itself
// starts the program through run() or a QProcess of its own instead.
Run host(const QStringList& args) {
    return run(QStringLiteral(HMI_HOST), QStringList{"--offscreen"} + args);
}

QString fixture(const QString& name) {
    return QStringLiteral(TEST_SCENARIOS) + '/' + name + QStringLiteral(".scn");
}

// A file that is missing, malformed or not an object gives an empty object. A test that compares
// two results must therefore also check that they are not empty, or two failures would look equal.
QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    return hostrun::writeFile(dir.filePath(name), text);
}

// The lines of stderr that are the host's own (the plug-in's start-up error
// lines come on every run).
QStringList hostLines(const QStringList& errLines) {
    // A test that expects one message counts these lines rather than all of stderr. Where a test
    // counts all of r.errLines, it demands that the plug-in's lines are absent too.
    return errLines.filter(QRegularExpression("^hmi-host: "));
}

// One JUnit file as counts and cases.
struct Report {
    // Stays false for a report that could not be opened or is not well-formed XML.
    bool parsed = false;
    // Taken from the attributes as the host wrote them, not counted from the cases, so a test can
    // hold the two against each other.
    QMap<QString, int> counts; // of the testsuite
    QStringList cases;         // name, or "name: failure message"
};

// Reads the report as a stream. A testcase is added by its name at its start tag, and a failure or
// skipped element inside it then replaces that entry with a longer one. A case that held therefore
// stays a bare name.
Report readJUnit(const QString& path) {
    Report r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    QXmlStreamReader x(&f);
    QString current;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("testsuite")) {
            // A missing attribute reads as 0, so the tests also compare a count that is not zero,
            // or check parsed.
            for (const char* key : {"tests", "failures", "errors", "skipped"})
                r.counts[key] = a.value(QLatin1String(key)).toInt();
        } else if (x.name() == QLatin1String("testcase")) {
            current = a.value("name").toString();
            r.cases << current;
        } else if (x.name() == QLatin1String("failure") || x.name() == QLatin1String("skipped")) {
            // Belongs to the testcase read last. The entry names the kind of element too, as in
            // "expect iCVBSStatus 5: skipped: not finished: the session ended first".
            r.cases.last() =
                current + ": " + x.name().toString() + ": " + a.value("message").toString();
        }
    }
    // A report cut off in the middle ends the loop as well, but with an error set.
    r.parsed = !x.hasError();
    return r;
}

// hmi-host with a control socket, up until the test ends it.
class LiveHost {
public:
    // With descriptorLimit the host may have that many files open at once.
    LiveHost(const QString& socket, const QStringList& extra = {}, int descriptorLimit = 0)
        : m_socket(socket) {
        const QStringList args = QStringList{"--offscreen", "--control", socket} + extra;
        // ulimit is built into the shell, and the limit passes on to what the shell becomes. exec
        // keeps the process id, so stop() signals the host and not a shell around it. The program
        // and its arguments arrive as $0 and $@, which needs no quoting of paths.
        if (descriptorLimit > 0)
            m_process.start("/bin/sh", QStringList{"-c",
                                                   QStringLiteral("ulimit -n %1 && exec "
                                                                  "\"$0\" \"$@\"")
                                                       .arg(descriptorLimit),
                                                   QStringLiteral(HMI_HOST)} +
                                           args);
        else
            m_process.start(QStringLiteral(HMI_HOST), args);
    }
    // A failed QVERIFY returns from the test at once. The host it leaves running is killed here
    // and waited for, so that it does not outlive the test.
    ~LiveHost() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for the host's "control socket PATH" line.
    bool ready() {
        // Gathers output for up to 30 s in slices of 200 ms. The line may arrive in pieces, so the
        // search runs over all the output so far and not over the last piece.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            m_out += m_process.readAllStandardOutput();
            if (m_out.contains("control socket " + QFile::encodeName(m_socket)))
                return true;
            // A host that refused its socket has ended; there is no point in waiting out the
            // limit. Its output was read just before, so a line printed ahead of the end still
            // counts.
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(200);
        }
        return false;
    }
    // Sends the signal and collects the run. ready() has already taken part of the output from the
    // process, so that part is put back in front.
    Run stop(int signal) {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        Run r = finished(m_process);
        r.out.prepend(QString::fromUtf8(m_out));
        return r;
    }
    // For a host that ends by itself, after a client's "quit" for instance. No signal is sent.
    Run wait() {
        Run r = finished(m_process);
        r.out.prepend(QString::fromUtf8(m_out));
        return r;
    }

private:
    QString m_socket;
    QProcess m_process;
    // What ready() has read. QProcess hands its output out once, so without this copy stop() and
    // wait() would return a run without its beginning.
    QByteArray m_out;
};

Run ctl(const QStringList& args, const QByteArray& input = {}) {
    return run(QStringLiteral(HMI_CTL), args, input);
}

// A raw client of the control socket.
class RawClient {
public:
    bool connect(const QString& path) {
        m_socket.connectToServer(path);
        return m_socket.waitForConnected(5000);
    }
    // Adds no line feed, so a test can send half a line, several lines or bytes that are no text.
    // command() is the form that sends one whole line.
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    // The next line that is not a trace line ("" on timeout or close).
    QString answer(QStringList* traces = nullptr, int ms = 10000) {
        // Trace lines arrive between the answers on the same connection, so they are stepped over,
        // or collected when the caller passes a list. The time limit holds for each wait, not for
        // the whole call: a steady stream of trace lines keeps it going.
        for (;;) {
            while (!m_socket.canReadLine())
                if (!m_socket.waitForReadyRead(ms))
                    return m_socket.canReadLine() ? QString() : QStringLiteral("<none>");
            const QString line = QString::fromUtf8(m_socket.readLine()).trimmed();
            if (!line.startsWith("trace: "))
                return line;
            if (traces != nullptr)
                *traces << line;
        }
    }
    // One request and its answer. Trace lines that come before the answer are thrown away; a test
    // that wants them calls send() and then answer() with a list.
    QString command(const QByteArray& line, int ms = 10000) {
        send(line + '\n');
        return answer(nullptr, ms);
    }
    bool closedByHost(int ms = 10000) {
        // Looked at first because waiting on a socket that is already unconnected reports failure.
        // For the same reason the result below comes from the state and not from the wait.
        if (m_socket.state() == QLocalSocket::UnconnectedState)
            return true;
        m_socket.waitForDisconnected(ms);
        return m_socket.state() == QLocalSocket::UnconnectedState;
    }
    QLocalSocket& socket() { return m_socket; }

private:
    QLocalSocket m_socket;
};

} // namespace

// Qt Test runs the slots in the order declared here, and calls a slot once for each row of the
// _data slot of the same name. The order matters for controlLines and signalsLoggedOnce, which
// share one host and so see the vehicle as earlier rows left it.
class tst_HostBench : public QObject {
    Q_OBJECT
private slots:
    void expectationsHold();
    void expectationsFail();
    void failFast();
    void refusedExpect_data();
    void refusedExpect();
    void controlSession();
    void controlProtocol();
    void controlLines_data();
    void controlLines();
    void controlClientStartsFresh();
    void signalsLoggedOnce_data();
    void signalsLoggedOnce();
    void controlSlowClientsDropped();
    void quitKeepsPendingInReport();
    void dumpPagesFromController();
    void controlRefused_data();
    void controlRefused();
    void controlSocketOwner_data();
    void controlSocketOwner();
    void controlOutOfDescriptors();
    void controlRuntimeFolder_data();
    void controlRuntimeFolder();
    void signalEndsCleanly_data();
    void signalEndsCleanly();
    void rampPlaysBack();
    void jsonTrace();
    void commandLine_data();
    void commandLine();
    void runDefaultKeepsOtherFiles();
    void virtualTimeKeepsWhatHappens_data();
    void virtualTimeKeepsWhatHappens();
    void virtualTimeIsDeterministic();
    void virtualTimeEndsAtDeadlines_data();
    void virtualTimeEndsAtDeadlines();
    void virtualTimeOverControl();
    void virtualTimeAdvanceRefused_data();
    void virtualTimeAdvanceRefused();
    void virtualTimeRefusedCombinations_data();
    void virtualTimeRefusedCombinations();
    void interfaceLines_data();
    void interfaceLines();
    void controlRefusesBadCall();
    void coverageNamesOneMoreWrite();

private:
    // c connected to the host that the rows of controlLines and signalsLoggedOnce
    // share, started on first use.
    bool connectShared(RawClient* c) {
        // The host is stored before it is known to be ready. If the start fails, later rows do not
        // start another one; they go straight to connecting and fail there.
        if (!m_linesHost) {
            m_linesHost.reset(new LiveHost(m_linesDir.filePath("hmi.sock")));
            if (!m_linesHost->ready())
                return false;
        }
        return c->connect(m_linesDir.filePath("hmi.sock"));
    }

    // Declared ahead of the host on purpose: members are destroyed in reverse order, so the host
    // is stopped before the folder holding its socket is removed.
    QTemporaryDir m_linesDir;
    std::unique_ptr<LiveHost> m_linesHost;
};

void tst_HostBench::expectationsHold() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const Run r = host({"--scenario", fixture("expect-pass"), "--junit", junit});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    // A run where each expect holds must also be silent, apart from the plug-in's own lines.
    QVERIFY2(hostLines(r.errLines).isEmpty(), qPrintable(r.errLines.join('\n')));
    const Report report = readJUnit(junit);
    QVERIFY(report.parsed);
    QCOMPARE(report.counts.value("failures"), 0);
    QCOMPARE(report.counts.value("skipped"), 0);
    // Tied to the fixture: an expect added to or taken from expect-pass.scn changes this number,
    // and the line number in the case name below may move as well.
    QCOMPARE(report.counts.value("tests"), 19);
    QVERIFY2(report.cases.contains("22: expect frame 1882 01 01 * 01 0f ..."),
             qPrintable(report.cases.join('\n')));
}

void tst_HostBench::expectationsFail() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const QString file = fixture("expect-fail");
    const Run r = host({"--scenario", file, "--junit", junit});
    // 1 is the exit code for a run that was carried out but had an expectation that did not hold.
    // A scenario refused before it plays gives 65.
    QCOMPARE(r.exitCode, 1);
    const QString at = "hmi-host: " + file + ':';
    // Only the start of each line is compared. The third one goes on after "seen: " with whatever
    // signals were logged, which this test leaves open.
    const QStringList expected = {
        at + "3: expected iBlowerStatus 5 within 1 s, got 4",
        at + "4: expected frame 1882 01 01 05 ... within 1 s, got 01 01 04 01 0f 01 01 01 01 ff "
             "ff 01 01 01 01 0f 0f 01 00 00 00 00 00 00 00",
        at + "6: expected signal pdcOff within 0.3 s, got no pdcOff; seen: ",
        at + "8: expected iPDCZoneRLMStatus 3 within 0 s, got 0"};
    const QStringList got = hostLines(r.errLines);
    // Compared first, because the loop below indexes both lists with the same i.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(got[i].startsWith(expected[i]), qPrintable(got[i] + "\n  wanted " + expected[i]));
    // The run went on after the failures: the last expectation held.
    const Report report = readJUnit(junit);
    QVERIFY(report.parsed);
    QCOMPARE(report.counts.value("tests"), 5);
    QCOMPARE(report.counts.value("failures"), 4);
    QCOMPARE(report.counts.value("errors"), 0);
    QCOMPARE(report.cases.last(), QStringLiteral("9: expect screen parking"));
    QVERIFY2(report.cases.first().startsWith("3: expect iBlowerStatus 5: failure: " + file +
                                             ":3: expected iBlowerStatus 5 within 1 s, got 4"),
             qPrintable(report.cases.first()));
}

// The same fixture as above, stopped at its first failure: one message instead of four, and 1
// failed plus 4 skipped still add up to the 5 expectations of the file.
void tst_HostBench::failFast() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const Run r = host({"--scenario", fixture("expect-fail"), "--junit", junit, "--fail-fast"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(hostLines(r.errLines).size(), 1);
    // The run has to end in its second second, right after the first expectation's deadline, and
    // not go on to the later ones.
    QVERIFY(r.out.contains("finished after 1."));
    const Report report = readJUnit(junit);
    QCOMPARE(report.counts.value("tests"), 5);
    QCOMPARE(report.counts.value("failures"), 1);
    QCOMPARE(report.counts.value("skipped"), 4);
}

// Each row is a scenario that must be refused, with the start of the message from the line number
// on. The test puts the file's path in front, so the row does not depend on the temporary folder.
void tst_HostBench::refusedExpect_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("no value") << QByteArray("0.1 reverse on\n0.2 expect iCVBSStatus\n")
                              << ":2: expect iCVBSStatus: give one value";
    QTest::newRow("frame byte not hex")
        << QByteArray("0.2 expect frame 1882 01 0g\n")
        << ":1: expect frame: '0g' is not a byte (two hex digits or *)";
    QTest::newRow("bad deadline") << QByteArray("0.2 expect screen camera within soon\n")
                                  << ":1: expect: within takes seconds from 0 to 3600, not 'soon'";
    QTest::newRow("unknown screen") << QByteArray("0.2 expect screen radio\n")
                                    << ":1: expect screen: give one of climate|parking|camera|"
                                       "surround|system";
    QTest::newRow("unknown property")
        << QByteArray("0.2 expect iNoSuchStatus 1\n")
        << ":1: expect: the controller has no property or get query named 'iNoSuchStatus'";
    QTest::newRow("unknown signal") << QByteArray("0.1 reverse on\n0.2 expect signal pdcOnn\n")
                                    << ":2: expect signal: the controller has no signal named "
                                       "'pdcOnn'";
    QTest::newRow("unknown vehicle value")
        << QByteArray("0.2 expect vehicle gear 1\n")
        << ":1: expect vehicle: no value named 'gear' (the names of the state dump's vehicle "
           "section)";
    // The ramp's first value is checked as an argument of the command it drives: "show 1" names no
    // screen, so the message comes from show.
    QTest::newRow("ramp of a host command")
        << QByteArray("0.2 ramp show 1 2 1\n") << ":1: ramp: show: '1' is not one of";
    // The values between the ends are checked too. From 250 up to 260 the values to 255 are in
    // range, so the message names 256, the first that is not, rather than the end value.
    QTest::newRow("ramp out of range") << QByteArray("0.2 ramp climate blower 250 260 1\n")
                                       << ":1: ramp: climate: '256' is not a number from 0 to 255";
}

// Exit code 65 together with exactly one line of the host's own: the first thing refused is
// reported, and nothing follows it.
void tst_HostBench::refusedExpect() {
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString file = writeFile(dir, "bad.scn", text);
    const QString dump = dir.filePath("state.json");
    const Run r = host({"--scenario", file, "--dump-state", dump});
    QCOMPARE(r.exitCode, 65);
    const QStringList own = hostLines(r.errLines);
    QVERIFY2(own.size() == 1 && own[0].startsWith("hmi-host: " + file + line),
             qPrintable(r.errLines.join('\n')));
    // Refused before the scenario plays: no state dump of a run.
    QVERIFY(!QFile::exists(dump));
}

// One live session driven from outside: single commands, a file of commands, an expectation that
// fails, a dump, and the end by SIGTERM. Each ctl() call is a client of its own, so what they set
// has to last in the host between connections.
void tst_HostBench::controlSession() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    const QString dump = dir.filePath("final.json");
    LiveHost live(socket, {"--dump-state", dump});
    QVERIFY(live.ready());
    // The host runs on after a client leaves, so the reverse gear set here is still engaged for
    // the commands below.
    Run c = ctl({socket, "reverse", "on"});
    QVERIFY2(c.exitCode == 0, qPrintable(c.errLines.join('\n')));
    c = ctl({socket, "seat", "passengerheat", "2"});
    QVERIFY2(c.exitCode == 0, qPrintable(c.errLines.join('\n')));
    // The ramp ends at 25 after 0.6 s, and the expectation that follows it may wait up to 3 s. The
    // file reads like a scenario without times.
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
    // The failure belongs to this client alone. The host keeps running, and its own exit code at
    // the end is still 0.
    QCOMPARE(c.exitCode, 1);
    QCOMPARE(c.errLines, QStringList{"error: expected screen climate within 0.2 s, got camera"});
    c = ctl({socket, "dump"});
    QCOMPARE(c.exitCode, 0);
    // hmi-ctl prints the dump on its standard output, so the whole output has to parse as one JSON
    // object. If anything else were printed, the values below would read as 0.
    const QJsonObject now = QJsonDocument::fromJson(c.out.toUtf8()).object();
    QCOMPARE(now.value("controller").toObject().value("iCVBSStatus").toInt(), 1);
    // Entry 5 of the array is the sensor that the commands call rlm; 25 is where its ramp ended.
    QCOMPARE(now.value("vehicle").toObject().value("sensorDistance").toArray().at(5).toInt(), 25);

    const Run r = live.stop(SIGTERM);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    // Written at the end although a signal ended the host, and it must still show what the clients
    // did.
    const QJsonObject final = readJson(dump);
    QCOMPARE(final.value("controller").toObject().value("iPDCZoneCStatus").toInt(), 15);
    QCOMPARE(final.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
    QCOMPARE(final.value("vehicle").toObject().value("reverse").toBool(), true);
    // Seat levels are numbers, not characters.
    QCOMPARE(final.value("vehicle").toObject().value("seat").toArray(), (QJsonArray{0, 2, 0, 0}));
    QVERIFY2(!QFile::exists(socket), "the socket stays behind");
}

// Talks to the socket directly, as some of these lines could not be sent through hmi-ctl's
// arguments. The steps build on each other: the reverse gear is on from the first commands until b
// turns it off, and the expects in between rely on that.
void tst_HostBench::controlProtocol() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(socket).constData(), &st), 0);
    // No permission bit may be set for the group or for others; the message shows the whole mode
    // in octal.
    QVERIFY2((st.st_mode & 077) == 0, qPrintable(QString::number(st.st_mode, 8)));

    RawClient a, b;
    QVERIFY(a.connect(socket) && b.connect(socket));
    QCOMPARE(a.command("trace on"), QStringLiteral("ok"));
    QCOMPARE(b.command("reverse on"), QStringLiteral("ok"));
    // Waits until the reverse command has taken effect, so a's trace lines exist before a turns
    // its trace off.
    QCOMPARE(b.command("expect screen camera"), QStringLiteral("ok"));
    // a traces what b caused, between its own answers.
    QStringList traces;
    // Sent without command(), which would throw away the trace lines this check is about. They are
    // all in front of the answer to "trace off".
    a.send("trace off\n");
    QCOMPARE(a.answer(&traces), QStringLiteral("ok"));
    QVERIFY2(!traces.filter("< notify  kind 2 reverse status 1").isEmpty(),
             qPrintable(traces.join('\n')));
    QCOMPARE(b.command("fly away"), QStringLiteral("error: unknown command 'fly'"));
    QCOMPARE(b.command(QByteArray("reverse \x01\xff off")),
             QStringLiteral("error: not a line of text (control characters or bad UTF-8)"));
    // The length is given because the text holds a NUL byte: "reverse o" is 9 bytes, then the NUL,
    // then "ff", 12 in all. Without the length the array would end at the NUL.
    QCOMPARE(b.command(QByteArray("reverse o\0ff", 12)),
             QStringLiteral("error: not a line of text (control characters or bad UTF-8)"));
    // A screenshot's name from a client may not contain a path, so it cannot lead out of the
    // host's folder.
    QCOMPARE(b.command("screenshot ../../x"),
             QStringLiteral("error: screenshot: '../../x' is not a plain file name"));

    // A line cut off by a disconnect never runs.
    {
        RawClient c;
        QVERIFY(c.connect(socket));
        // No line feed follows, so for the host this is the beginning of a line and not yet a
        // command.
        c.send("reverse off");
        c.socket().disconnectFromServer();
    }
    // A waiting expect of one client does not hold up another.
    a.send("expect iCVBSStatus 0 within 10\n");
    // Proves two things at once. It is answered while a's expect is still open, and the value is
    // still 1, so the "reverse off" cut off above did not run.
    QCOMPARE(b.command("expect iCVBSStatus 1 within 0.5"), QStringLiteral("ok"));
    // Brings the value that a has been waiting for, so its answer below comes long before its 10 s
    // are over.
    QCOMPARE(b.command("reverse off"), QStringLiteral("ok"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));

    // An over-long line closes that connection only.
    RawClient d;
    QVERIFY(d.connect(socket));
    // 1,048,576 bytes without a line feed, 16 times the limit of 65,536. The host has to answer
    // without waiting for the end of the line.
    d.send(QByteArray(1024 * 1024, 'x'));
    QVERIFY(d.answer().startsWith("error: line longer than 65536 bytes"));
    QVERIFY(d.closedByHost());
    // b is still served after d was closed. The value is 0 since b turned the reverse gear off,
    // and "within 0" makes the expect fail at once instead of waiting.
    QCOMPARE(b.command("expect iCVBSStatus 1 within 0"),
             QStringLiteral("error: expected iCVBSStatus 1 within 0 s, got 0"));

    // quit while another client traces and waits: the host ends all the same.
    QCOMPARE(a.command("trace on"), QStringLiteral("ok"));
    // Would stay open for a minute. The host must not wait for it when b sends quit.
    a.send("expect iCVBSStatus 5 within 60\n");
    QCOMPARE(b.command("quit"), QStringLiteral("ok"));
    const Run r = live.wait();
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
}

void tst_HostBench::controlLines_data() {
    // The bytes of a line (without its LF) and the answer.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("answer");
    const QString notText =
        QStringLiteral("error: not a line of text (control characters or bad UTF-8)");
    // Answered like a command, so a client that counts answers stays in step with the lines it
    // sent.
    QTest::newRow("empty line") << QByteArray() << "ok";
    // This row engages the reverse gear on the shared host and the next one releases it again.
    // signalsLoggedOnce depends on that, as its own "reverse on" must be a change.
    QTest::newRow("CR LF") << QByteArray("reverse on\r") << "ok";
    QTest::newRow("tab between words") << QByteArray("reverse\toff") << "ok";
    // The two bytes c3 bc are one character, which has to come back unharmed in the answer.
    QTest::newRow("UTF-8 text") << QByteArray("tap gr\xc3\xbcn") << "error: no item named 'grün'";
    QTest::newRow("bad UTF-8") << QByteArray("reverse \xff off") << notText;
    // c3 opens a character of two bytes, and the line ends before the second one.
    QTest::newRow("cut inside a character") << QByteArray("reverse o\xc3") << notText;
    // Named at once, not after the deadline.
    QTest::newRow("unknown signal")
        << QByteArray("expect signal nope within 60")
        << "error: expected signal nope within 60 s, got no controller signal named 'nope'";
}

void tst_HostBench::controlLines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, answer);
    // Each row connects anew, so a refused line cannot affect the next row through its connection.
    RawClient c;
    QVERIFY(connectShared(&c));
    QCOMPARE(c.command(line), answer);
}

void tst_HostBench::controlClientStartsFresh() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    RawClient a;
    QVERIFY(a.connect(socket));
    QCOMPARE(a.command("reverse on"), QStringLiteral("ok"));
    // The signal has been logged by now, which is what makes the check on b below meaningful:
    // there is an older entry that b could wrongly find.
    QCOMPARE(a.command("expect signal cvbsStatusChanged"), QStringLiteral("ok"));
    // What came before a client connected is not what its first expect sees.
    RawClient b;
    QVERIFY(b.connect(socket));
    // Must fail, and only the start is compared. The short deadline keeps the wait for something
    // that does not come to 0.3 s.
    QVERIFY(b.command("expect signal cvbsStatusChanged within 0.3").startsWith("error: "));
    // Gives b a signal of its own time, so the failure above was about age and not about b seeing
    // no signals at all.
    QCOMPARE(b.command("reverse off"), QStringLiteral("ok"));
    QCOMPARE(b.command("expect signal cvbsStatusChanged"), QStringLiteral("ok"));
}

void tst_HostBench::signalsLoggedOnce_data() {
    // A command, and a signal of the controller it makes exactly once.
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("signal");
    // Each of these commands has to change something on the shared host, or no signal would come.
    // The three rows touch different parts of the vehicle, so they do not spoil each other.
    QTest::newRow("ignition") << QByteArray("clamp acc") << QByteArray("ignitionStateChange true");
    QTest::newRow("reverse") << QByteArray("reverse on") << QByteArray("cvbsStatusChanged");
    QTest::newRow("rear PDC") << QByteArray("pdc rear on") << QByteArray("pdcchange");
}

void tst_HostBench::signalsLoggedOnce() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, signal);
    RawClient c;
    QVERIFY(connectShared(&c));
    QCOMPARE(c.command(command), QStringLiteral("ok"));
    // Logged once, never twice: a second entry fails the count.
    QCOMPARE(c.command("expect signal " + signal + " count 1 within 2"), QStringLiteral("ok"));
    // Expect lines in a row look back to the same point, so this one counts the same entry again.
    // A duplicate that came late, after the first answer, would make it 2.
    QCOMPARE(c.command("expect signal " + signal + " count 1 within 0.3"), QStringLiteral("ok"));
}

void tst_HostBench::controlSlowClientsDropped() {
    // 60,000 PDC frames at one instant: about 14 MB of trace for each tracing
    // client, under the bound of one client, over that of three together.
    QTemporaryDir dir;
    // The opcode and 63 payload bytes, the numbers 0 to 62. Their size is part of the sum above,
    // so a shorter frame would mean less trace and perhaps no client dropped.
    QByteArray frame = "notify 1900";
    for (int b = 0; b < 63; ++b)
        frame += ' ' + QByteArray::number(b);
    // The burst starts at 3 s, which leaves time for the clients below to connect and turn their
    // traces on. The loop starts at 1 because this line is the first of the 60,000.
    QByteArray burst = "3 " + frame + '\n';
    for (int i = 1; i < 60000; ++i)
        burst += "+0 " + frame + '\n';
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket, {"--scenario", writeFile(dir, "burst.scn", burst)});
    QVERIFY(live.ready());
    RawClient silent[3];
    for (RawClient& c : silent) {
        QVERIFY(c.connect(socket));
        // Sent without waiting for the answer: reading it would also take trace lines from the
        // socket, and these clients must not read.
        c.send("trace on\n"); // and never read again
    }
    // The reader keeps up with the burst; the others are judged once it is over.
    RawClient reader;
    QVERIFY(reader.connect(socket));
    // The answer waits for the burst, which takes its time under the sanitizers.
    QCOMPARE(reader.command("expect signal pdcchange within 30", 60000), QStringLiteral("ok"));
    // The host still serves a client that reads, whatever happened to the others.
    QCOMPARE(reader.command("reverse on"), QStringLiteral("ok"));
    int dropped = 0;
    for (RawClient& c : silent)
        dropped += c.closedByHost(2000) ? 1 : 0; // only what the kernel holds is left
    // At least one, not all three: how many go depends on how much is waiting for each when the
    // shared bound is passed.
    QVERIFY2(dropped > 0, "no client that stopped reading was dropped");
    const Run r = live.stop(SIGTERM);
    QCOMPARE(r.exitCode, 0);
    // Each drop seen by a client has its line on stderr, and there is no line without one. The
    // count was taken before the stop, so clients closed by the host's end are not in it.
    QCOMPARE(hostLines(r.errLines).filter("control client dropped: it stopped reading").size(),
             dropped);
}

void tst_HostBench::quitKeepsPendingInReport() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    const QString junit = dir.filePath("report.xml");
    LiveHost live(socket, {"--junit", junit});
    QVERIFY(live.ready());
    RawClient a, b;
    QVERIFY(a.connect(socket) && b.connect(socket));
    // Sent without waiting, as no answer is due while the expectation is open. command() would
    // block the test here.
    a.send("expect iCVBSStatus 5 within 60\n");
    QCOMPARE(b.command("expect iCVBSStatus 0"), QStringLiteral("ok"));
    QCOMPARE(b.command("quit"), QStringLiteral("ok"));
    // The exit code stays 0: an expectation that the session's end cut short is skipped and does
    // not count as failed.
    const Run r = live.wait();
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const Report report = readJUnit(junit);
    QVERIFY(report.parsed);
    // The quit ended a's expectation: there, as not finished.
    QCOMPARE(report.cases,
             (QStringList{"expect iCVBSStatus 0",
                          "expect iCVBSStatus 5: skipped: not finished: the session ended first"}));
    QCOMPARE(report.counts.value("skipped"), 1);
}

// Opens a page by a tap, changes the screen and reads the dump. The page status 0 in the scenario
// stands for open, which the dump shows as "adjustment": true.
void tst_HostBench::dumpPagesFromController() {
    QTemporaryDir dir;
    const QString dump = dir.filePath("state.json");
    // The adjustment page stays open in the controller while another screen shows.
    const QString scenario = writeFile(dir, "pages.scn",
                                       "0.3 tap climate.header 200 40\n"
                                       "+0.3 expect getAdjustmentPageStatus 0\n"
                                       "+0 show parking\n"
                                       "+0.3 end\n");
    const Run r = host({"--scenario", scenario, "--dump-state", dump});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject hmi = readJson(dump).value("hmi").toObject();
    QCOMPARE(hmi.value("screen").toString(), QStringLiteral("parking"));
    // The whole object is compared, so a page that is open by mistake or a page missing from the
    // dump fails as well.
    QCOMPARE(hmi.value("pages").toObject(), (QJsonObject{{"adjustment", true},
                                                         {"driverTemp", false},
                                                         {"passengerTemp", false},
                                                         {"driverSeat", false},
                                                         {"passengerSeat", false}}));
}

// The temporary folder is made by the test and not known here, so the rows carry the words
// EXISTING and DIR, which the test replaces. %1 in the message becomes the finished path.
void tst_HostBench::controlRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    QTest::newRow("path exists") << "EXISTING"
                                 << "hmi-host: the control socket %1 exists already";
    QTest::newRow("folder missing")
        << "DIR/no/such/folder/hmi.sock"
        << "hmi-host: cannot open the control socket %1: no folder DIR/no/such/folder";
}

// All of stderr is counted, not only the host's own lines, so the plug-in's start-up lines must be
// absent: the refusal is the only thing said.
void tst_HostBench::controlRefused() {
    QFETCH(QString, path);
    QFETCH(QString, line);
    QTemporaryDir dir;
    if (path == "EXISTING")
        path = writeFile(dir, "taken", "not a socket");
    path.replace("DIR", dir.path());
    const Run r = host({"--control", path});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.errLines.size() == 1 &&
                 r.errLines[0].startsWith(line.arg(path).replace("DIR", dir.path())),
             qPrintable(r.errLines.join('\n')));
    // The file at the path is not a socket of the host's and must still be there after the
    // refusal.
    if (path.endsWith("taken"))
        QVERIFY(QFile::exists(path));
}

void tst_HostBench::controlSocketOwner_data() {
    // What lies at the path when the host starts or, for "replaced", what is put there while it
    // runs.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("starts");
    QTest::newRow("a stale socket is taken over") << "stale" << true;
    QTest::newRow("a live socket is refused") << "live" << false;
    QTest::newRow("another host's socket stays at the end") << "replaced" << true;
}

void tst_HostBench::controlSocketOwner() {
    QFETCH(QString, before);
    QFETCH(bool, starts);
    QTemporaryDir dir;
    const QString path = dir.filePath("hmi.sock");
    // Lives until the end of the function, so it is still listening when the last comparison looks
    // at the path.
    QLocalServer other; // a host of someone else's at the path
    if (before == "stale") {
        // What a host that crashed leaves: a socket file no one listens on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, QFile::encodeName(path).constData());
        // bind() creates the file. Without listen(), and with the descriptor closed, no one will
        // ever answer on it, which is how the host can tell it from a live one.
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        ::close(fd);
    } else if (before == "live") {
        QVERIFY(other.listen(path));
    }
    if (!starts) {
        // A second host must not take the path from one that listens; it ends with code 2 and
        // leaves the socket alone.
        const Run r = host({"--control", path});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.errLines.size() == 1 && r.errLines[0].contains("exists already"),
                 qPrintable(r.errLines.join('\n')));
    } else {
        LiveHost live(path);
        QVERIFY(live.ready());
        // Takes the host's socket file away while it runs and puts another server's at the same
        // path. At its end the host must notice that the file is no longer its own.
        if (before == "replaced")
            QVERIFY(QFile::remove(path) && other.listen(path));
        QCOMPARE(live.stop(SIGTERM).exitCode, 0);
    }
    // The host removes its own socket and no one else's.
    QCOMPARE(QFile::exists(path), other.isListening());
}

void tst_HostBench::controlOutOfDescriptors() {
#ifdef AC_SANITIZED
    // UBSan's vptr check reads memory through a pipe; with every descriptor of
    // the host taken it cannot, and reports each object as of an invalid type.
    QSKIP("UBSan's vptr check needs a free descriptor, which this test takes");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("hmi.sock");
    // 64 descriptors for the whole host, of which Qt and the plug-in already use some. The 80
    // clients below are sure to go beyond that.
    LiveHost live(path, {}, 64);
    QVERIFY(live.ready());
    // More clients than the host has descriptors for.
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 80; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        // A connect succeeds as soon as the kernel has queued it, so it says nothing about whether
        // the host could accept the client.
        QVERIFY(clients.back()->connect(path));
    }
    // Gives the host time to accept what it can and to run into the limit before the clients go
    // away.
    QTest::qWait(500);
    clients.clear();
    // Once the host has seen them go, a new client is answered.
    QString answer;
    // The host needs a moment to see the clients go and to free their descriptors, so the test
    // tries up to 20 times with 250 ms between. The probe is quit itself: the first "ok" also ends
    // the host.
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
    // One line for the whole episode. A host that reported each failed accept would flood stderr
    // while the limit lasts.
    QCOMPARE(hostLines(r.errLines).filter("control client refused: ").size(), 1);
}

void tst_HostBench::controlRuntimeFolder_data() {
    QTest::addColumn<bool>("planted");   // the folder is there already, another user's
    QTest::addColumn<int>("folderMode"); // the folder's mode when it is there already, or 0
    QTest::addColumn<bool>("starts");
    QTest::newRow("made private") << false << 0 << true;
    // The modes are octal. 0700 gives the owner alone access, and the next row's 0777 gives it to
    // everybody, which is why that host must not start.
    QTest::newRow("own and private") << false << 0700 << true;
    QTest::newRow("own but open to others") << false << 0777 << false;
    QTest::newRow("another user's") << true << 0700 << false;
}

void tst_HostBench::controlRuntimeFolder() {
    QFETCH(bool, planted);
    QFETCH(int, folderMode);
    QFETCH(bool, starts);
    // Only this row needs root; the others run for any user.
    if (planted && ::geteuid() != 0)
        QSKIP("giving a folder to another user takes root");
    // A bare name without $XDG_RUNTIME_DIR, the temporary folder this test's.
    QTemporaryDir tmp;
    // The host and hmi-ctl inherit this process's environment, so it is changed here for both and
    // put back further down.
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    // The name the host is expected to work out for itself from the temporary folder and the
    // user's id.
    const QString folder = tmp.filePath(QStringLiteral("hmi-host-runtime-%1").arg(::getuid()));
    if (folderMode != 0) {
        // The mode is set by a separate chmod, which the process's umask does not touch, so the
        // row gets exactly the mode it names.
        QVERIFY(QDir().mkdir(folder) &&
                ::chmod(QFile::encodeName(folder).constData(), folderMode) == 0);
        // Done after the chmod, while the folder still belongs to the user running the test.
        QVERIFY(!planted || ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
    }
    QProcess p;
    // Started without LiveHost, whose ready() looks for the socket path it was given. Here the
    // host gets a bare name and prints the full path it made of it.
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--control", "hmi.sock"});
    bool up = false;
    QByteArray out;
    // Ends when the host is up, when it has ended, or when 30 s pass without output. A row that
    // must be refused leaves by the second way.
    while (!up && p.state() != QProcess::NotRunning && p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        up = out.contains("control socket " + QFile::encodeName(folder) + "/hmi.sock");
    }
    // hmi-ctl finds the host by the same name.
    const Run quit = up ? ctl({"hmi.sock", "quit"}) : Run();
    const Run r = finished(p);
    // Put back ahead of the comparisons below: one that fails returns from the function, and the
    // tests after it would inherit the changed folder.
    qputenv("TMPDIR", savedTmp);
    if (!savedRuntime.isEmpty())
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    QCOMPARE(up, starts);
    if (starts) {
        QCOMPARE(quit.exitCode, 0);
        // QFile's permission flags use one hexadecimal digit for each class of user; 0x0077 covers
        // the group and the others.
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFile::Permissions());
    } else {
        QCOMPARE(r.exitCode, 2);
        // "Own but open to others" and "another user's" end the same way, with one line that ends
        // in the same words.
        QVERIFY2(hostLines(r.errLines).size() == 1 &&
                     r.errLines.last().endsWith("is not the user's own and private"),
                 qPrintable(r.errLines.join('\n')));
    }
}

void tst_HostBench::signalEndsCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The scenario would run for 60 s. Its dump line, just after 0.2 s, tells the test that the
// commands before it have run, so the signal falls into the long wait for "end".
void tst_HostBench::signalEndsCleanly() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString scenario = writeFile(dir, "long.scn",
                                       "0 sensor rl 40\n0.2 reverse on\n+0 expect screen camera\n"
                                       "+0 dump\n60 end\n");
    const QString recording = dir.filePath("rec.scn");
    const QString dump = dir.filePath("state.json");
    QProcess p;
    p.start(QStringLiteral(HMI_HOST),
            {"--offscreen", "--scenario", scenario, "--record", recording, "--dump-state", dump});
    // Without this wait the signal could arrive before the host handles signals at all, or before
    // there is anything to record.
    QVERIFY(hostrun::waitForDump(p));
    ::kill(static_cast<pid_t>(p.processId()), signal);
    const Run r = finished(p);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The recording must have its first command and a closing "end" line even though the scenario
    // never reached its own.
    QVERIFY2(lines.contains("0.000 sensor rl 40") && lines.last().endsWith(" end"),
             qPrintable(lines.join('\n')));
    const QJsonObject state = readJson(dump);
    // The state dump is written after a signal too, and shows the screen that the scenario had
    // reached.
    QCOMPARE(state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
}

void tst_HostBench::rampPlaysBack() {
    QTemporaryDir dir;
    // The second ramp starts 0.3 s after the first, which runs for 1 s, so the two overlap and
    // their steps mix in the recording.
    const QString scenario = writeFile(dir, "ramp.scn",
                                       "0.1 pdc rear on\n"
                                       "+0 ramp sensor rlm 150 20 1.0\n"
                                       "+0.3 ramp climate drivertemp 40 50 0.5\n"
                                       "+0 expect iPDCZoneRLMStatus 4 within 3\n"
                                       "+0 expect vehicle climate[9] 50 within 2\n");
    const QString recording = dir.filePath("rec.scn");
    const QString first = dir.filePath("first.json");
    Run r = host({"--scenario", scenario, "--record", recording, "--dump-state", first});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Steps of 1 cm would come every 7.7 ms: the ramp steps every 0.1 s instead.
    const QStringList sensor = lines.filter(" sensor rlm ");
    // 130 cm in 1 s at one step each 0.1 s are 10 steps of 13 cm. With the starting value that
    // makes 11 lines, from 150 to 20.
    QVERIFY2(sensor.size() == 11 && sensor.first().endsWith(" 150") &&
                 sensor.last().endsWith(" 20"),
             qPrintable(sensor.join('\n')));
    // 10 half degrees over 0.5 s: steps of 2, every 0.1 s.
    QCOMPARE(lines.filter(" climate drivertemp ").size(), 6);

    const QString again = dir.filePath("again.json");
    // The recording holds the single steps and no ramp, and playing it must lead to the same final
    // state.
    r = host({"--scenario", recording, "--dump-state", again});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject a = readJson(first), b = readJson(again);
    // readJson() gives an empty object for a file it cannot read, so the section must be there
    // before equality means anything.
    for (const char* section : {"controller", "queries", "hmi", "vehicle"})
        QVERIFY2(!a.value(section).toObject().isEmpty() && a.value(section) == b.value(section),
                 section);
}

void tst_HostBench::jsonTrace() {
    const Run r = host({"--scenario", fixture("expect-pass"), "--trace", "--trace-format=json"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    int objects = 0;
    QJsonObject command, notification;
    for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts)) {
        // The host prints other lines on the same output; those that open with a brace are taken
        // as trace and must parse.
        if (!line.startsWith('{'))
            continue;
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
        ++objects;
        // Required of each line whatever its kind, so a program reading the trace need not test
        // for them.
        for (const char* key :
             {"time", "service", "direction", "kind", "opcode", "meaning", "bytes"})
            QVERIFY2(o.contains(key), qPrintable(line));
        // A later match replaces an earlier one, so the checks below look at the last frame of
        // this opcode in the run.
        if (o.value("kind") == "command" && o.value("opcode") == 1882)
            command = o;
        if (o.value("kind") == "notify" && o.value("opcode") == 1901)
            notification = o;
    }
    QVERIFY(objects > 20);
    QCOMPARE(command.value("service").toString(), QStringLiteral("core"));
    QCOMPARE(command.value("direction").toString(), QStringLiteral("out"));
    QCOMPARE(command.value("meaning").toString(), QStringLiteral("set climate items: BLOWER=4"));
    QCOMPARE(command.value("bytes").toArray().size(), 25);
    // Byte 2 holds the 4 that the meaning above spells out as BLOWER=4: the text and the bytes
    // must tell the same story.
    QCOMPARE(command.value("bytes").toArray().at(2).toInt(), 4);
    QVERIFY(command.value("time").toDouble() > 0);
    QCOMPARE(notification.value("direction").toString(), QStringLiteral("in"));
    QCOMPARE(notification.value("meaning").toString(), QStringLiteral("rear PDC frame"));
}

void tst_HostBench::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Text ending in a line feed must be the whole output; other text only has to occur in it. An
    // empty text therefore checks nothing about the output.
    QTest::addColumn<QString>("out");
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("hmi-host " AC_PROJECT_VERSION "\n");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--control <PATH>";
    // Covers the form with "=", and an option of Qt's beside the host's own: the parser must
    // accept it and Qt must get it.
    QTest::newRow("option=value and Qt's -platform")
        << QStringList{"--scenario=" + fixture("expect-pass"), "-platform", "offscreen"} << 0
        << "expect-pass.scn finished";
    // 64 is the exit code for a command line that is refused, 73 below the one for an output that
    // cannot be written.
    QTest::newRow("bad trace format") << QStringList{"--trace-format", "xml"} << 64 << "";
    QTest::newRow("stray argument") << QStringList{"tour.scn"} << 64 << "";
    QTest::newRow("report folder missing")
        << QStringList{"--junit", "/nonexistent/folder/report.xml"} << 73 << "";
}

void tst_HostBench::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    // Called without host(), so that --offscreen is not added to the arguments under test.
    const Run r = run(QStringLiteral(HMI_HOST), args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(out.endsWith('\n') ? r.out == out : r.out.contains(out), qPrintable(r.out));
    // The two tests are joined by "not equal", so exactly one must hold: the message points to
    // --help, or it is the one about --trace-format, which names the allowed values itself.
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

void tst_HostBench::runDefaultKeepsOtherFiles() {
    QTemporaryDir dir;
    const QString shots = dir.filePath("shots");
    QVERIFY(QDir().mkpath(shots));
    // A picture the run did not make. The script may add its own to this folder but must not clear
    // it.
    const QString foreign = writeFile(dir, "shots/holiday.png", "not ours");
    const QString scenario =
        writeFile(dir, "short.scn", "0.3 screenshot short-climate\n+0 expect screen climate\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With neither display variable set the script has to choose the run without a window,
    // whatever machine the test runs on.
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
    // A scenario on the command line takes the place of the default one, so the tour must not be
    // mentioned.
    QVERIFY2(r.out.contains("offscreen on " + scenario) && !r.out.contains("tour.scn"),
             qPrintable(r.out));
}

// --- virtual time ------------------------------------------------------------------

namespace {

// The scenarios shipped with the host, found from the folder of the test fixtures.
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
        // A line that is not a JSON object gives an empty one and is passed over, so the host's
        // plain lines do not get in.
        QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
        if (o.isEmpty())
            continue;
        o.remove("time");
        if (o.value("kind") == "read") {
            const int opcode = o.value("opcode").toInt();
            // Compares with the last read of the same opcode only. Reads of one opcode giving A,
            // A, B, A are kept as A, B, A: a repeat goes, a return to an old value stays.
            if (lastRead.contains(opcode) && lastRead.value(opcode) == o.value("bytes"))
                continue;
            lastRead[opcode] = o.value("bytes");
        }
        // QJsonObject keeps its keys sorted, so two equal objects give the same text and the lists
        // can be compared as strings.
        lines << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return lines;
}

// The first trace line of a vehicle event: it carries the session's time.
QString traceOfEvent(RawClient& c) {
    // The failure texts below contain no time, so a caller's search for one fails and shows what
    // went wrong. The reverse gear must be off before the call, or "reverse on" would be no event.
    if (c.command("trace on") != QLatin1String("ok"))
        return QStringLiteral("no trace");
    c.send("reverse on\n");
    QStringList traces;
    if (c.answer(&traces) != QLatin1String("ok") || traces.isEmpty())
        return QStringLiteral("no trace line");
    return traces.first();
}

QByteArray contents(const QString& path) {
    // Empty for a file that cannot be opened; the caller checks for that before it compares.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void tst_HostBench::virtualTimeKeepsWhatHappens_data() {
    QTest::addColumn<QString>("scenario");
    // These come from the scenarios shipped with the host, so a change to one of them is tested
    // here as well.
    for (const char* s : {"climate-session", "parking-approach"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void tst_HostBench::virtualTimeKeepsWhatHappens() {
    // The frames, read-backs and notifications of real time, in the same order;
    // and every expect of the scenario holds, the page closings among them.
    QFETCH(QString, scenario);
    const QStringList args{"--scenario", shipped(scenario), "--trace", "--trace-format", "json"};
    // Only this first run takes the scenario's real length; the second skips the waits.
    const Run real = host(args);
    const Run virt = host(args + QStringList{"--virtual-time"});
    QVERIFY2(real.exitCode == 0, qPrintable(real.errLines.join('\n')));
    QVERIFY2(virt.exitCode == 0, qPrintable(virt.errLines.join('\n')));
    const QStringList realTrace = traceWithoutTimes(real.out);
    // Two empty traces would be equal as well.
    QVERIFY(!realTrace.isEmpty());
    QCOMPARE(traceWithoutTimes(virt.out), realTrace);
}

void tst_HostBench::virtualTimeIsDeterministic() {
    // Two runs give the same bytes: trace, state dump and recording.
    QTemporaryDir dir;
    QVector<QByteArray> first;
    // Each run writes to files of its own, so the second cannot be compared with leftovers of the
    // first.
    for (int run = 0; run < 2; ++run) {
        const QString dump = dir.filePath(QStringLiteral("dump%1.json").arg(run));
        const QString record = dir.filePath(QStringLiteral("record%1.scn").arg(run));
        const Run r = host({"--virtual-time", "--scenario", shipped("tour"), "--trace",
                            "--trace-format", "json", "--dump-state", dump, "--record", record});
        QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
        const QVector<QByteArray> got = {r.out.toUtf8(), contents(dump), contents(record)};
        // An output that was never written would be equal in both runs, so each one must hold
        // something.
        for (const QByteArray& output : got)
            QVERIFY(!output.isEmpty());
        // The first run sets the measure for the second. The message gives the place in the list:
        // 0 is the trace, 1 the dump, 2 the recording.
        if (run == 0)
            first = got;
        else
            for (int i = 0; i < got.size(); ++i)
                QVERIFY2(got[i] == first[i],
                         qPrintable(QStringLiteral("output %1 differs").arg(i)));
    }
}

void tst_HostBench::virtualTimeEndsAtDeadlines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("failure");
    // The passenger temperature page's timer re-arms itself every 3 s for ever.
    QTest::newRow("an expect that never holds, beside a timer that re-arms itself")
        << QByteArray("0.5 tap climate.passengerTemp\n"
                      "+0 expect iMaxStatus 7 within 30\n")
        << QStringLiteral(":2: expected iMaxStatus 7 within 30 s, got ");
    // 600 s pass on the virtual clock only. With nothing else due, the clock still has to reach
    // the deadline and report.
    QTest::newRow("a signal that never comes, for ten minutes")
        << QByteArray("0.5 expect signal showAdjustment within 600\n")
        << QStringLiteral(":1: expected signal showAdjustment within 600 s, got no showAdjustment");
}

void tst_HostBench::virtualTimeEndsAtDeadlines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString file = writeFile(dir, "never.scn", text);
    const Run r = host({"--virtual-time", "--scenario", file});
    // The run ends by itself with the ordinary code for a failed expectation. A clock that kept
    // following the timer would leave the test waiting here.
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = hostLines(r.errLines);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("hmi-host: " + file + failure), qPrintable(lines.first()));
}

void tst_HostBench::virtualTimeOverControl() {
    // Page timers close their pages at the exact virtual moment of their
    // interval, and the clock moves only as the client says.
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    // Starts without a scenario, so from the beginning the clock stands still until the client
    // moves it.
    LiveHost live(socket, {"--virtual-time", "--screenshot-dir", dir.path()});
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    // A picture needs no time to pass: the frame is rendered as it is taken.
    QCOMPARE(c.command("screenshot still"), QStringLiteral("ok"));
    QVERIFY(QFileInfo(dir.filePath("still.png")).size() > 0);
    // The tap that opens each page and the time in ms until the page closes itself. The sum of
    // these times comes back in the last check.
    const QVector<QPair<QByteArray, int>> pages = {
        {"tap climate.header 40 100", 3000},  // driver temperature
        {"tap climate.header 200 40", 60000}, // adjustment
    };
    // Matched to the pages above by position. These queries give 0 for an open page and 1 for a
    // closed one.
    const QByteArray status[] = {"getDriverTempPageStatus", "getAdjustmentPageStatus"};
    QCOMPARE(c.command("show climate"), QStringLiteral("ok"));
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(c.command(pages[i].first), QStringLiteral("ok"));
        QCOMPARE(c.command("settle"), QStringLiteral("ok"));
        QCOMPARE(c.command("expect " + status[i] + " 0"), QStringLiteral("ok"));
        // Stops 1 ms short of the closing: 2.999 s for the first page and 59.999 s for the second.
        // The fixed format with three decimals also avoids an exponent, which advance refuses.
        QCOMPARE(c.command("advance " + QByteArray::number((pages[i].second - 1) / 1000.0, 'f', 3)),
                 QStringLiteral("ok"));
        QCOMPARE(c.command("expect " + status[i] + " 0"), QStringLiteral("ok"));
        // The missing millisecond. The page was open just before and must be closed now, so the
        // timer fires neither early nor late.
        QCOMPARE(c.command("advance 0.001"), QStringLiteral("ok"));
        QCOMPARE(c.command("expect " + status[i] + " 1"), QStringLiteral("ok"));
    }
    // An expect moves the clock as far as it needs: to the page's closing 3 s
    // on, not to its deadline.
    QCOMPARE(c.command("tap climate.header 40 100"), QStringLiteral("ok"));
    QCOMPARE(c.command("expect signal hideDriverTemp within 5"), QStringLiteral("ok"));
    const QString trace = traceOfEvent(c);
    // 3 s and 60 s from the loop and 3 s until the last page closed make 66.000. Had the expect
    // run to its 5 s deadline, the trace would say 68.000.
    QVERIFY2(trace.contains(" 66.000 "), qPrintable(trace));
}

void tst_HostBench::virtualTimeAdvanceRefused_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("virtualTime");
    QTest::newRow("negative") << QByteArray("advance -1") << true;
    // A conversion to a floating-point number may accept "nan", "inf" and "1e9", so each has a row
    // to make sure that advance does not.
    QTest::newRow("not a number") << QByteArray("advance nan") << true;
    QTest::newRow("infinite") << QByteArray("advance inf") << true;
    QTest::newRow("an exponent") << QByteArray("advance 1e9") << true;
    // One millisecond above the longest advance, 3600 s.
    QTest::newRow("beyond an hour") << QByteArray("advance 3600.001") << true;
    QTest::newRow("absurd") << QByteArray("advance 99999999999999999999") << true;
    QTest::newRow("no seconds") << QByteArray("advance") << true;
    QTest::newRow("two") << QByteArray("advance 1 2") << true;
    QTest::newRow("settle takes nothing") << QByteArray("settle 1") << true;
    // The only row whose host keeps real time; the line itself is well-formed, so the clock must
    // be the reason for the refusal.
    QTest::newRow("on the real clock") << QByteArray("advance 1") << false;
}

void tst_HostBench::virtualTimeAdvanceRefused() {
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
    // Moves the clock off zero first. Otherwise a refused line that set it back to the start would
    // go unnoticed.
    QCOMPARE(c.command("advance 1.5"), QStringLiteral("ok"));
    const QString answer = c.command(line);
    QVERIFY2(answer.startsWith("error: "), qPrintable(answer));
    // Nothing moved: a trace line's time is where the good advance left the clock.
    const QString trace = traceOfEvent(c);
    // Holds for the row with "settle 1" too: a line that is refused must leave the clock alone.
    QVERIFY2(trace.contains(" 1.500 "), qPrintable(trace));
}

// Two options that are fine alone but not with --virtual-time. The rows hold the whole line, as it
// is the only thing on stderr.
void tst_HostBench::virtualTimeRefusedCombinations_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    QTest::newRow("a window")
        << QStringList{"-platform", "minimal"}
        << QStringLiteral(
               "hmi-host: --virtual-time runs offscreen; a window would show the clock running "
               "ahead of you");
    QTest::newRow("live reload")
        << QStringList{"--offscreen", "--qml", QStringLiteral(TEST_SCENARIOS)}
        << QStringLiteral(
               "hmi-host: --virtual-time cannot follow --qml's live reload, which keeps real time");
}

void tst_HostBench::virtualTimeRefusedCombinations() {
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt takes its platform from this variable too. If the machine running the tests sets it, the
    // row about a window would not test what it says.
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    // Started directly, since host() would add --offscreen and the row about a window could then
    // not fail.
    p.start(QStringLiteral(HMI_HOST), args + QStringList{"--virtual-time"});
    const Run r = finished(p);
    QCOMPARE(r.exitCode, 64);
    QCOMPARE(r.errLines, QStringList{line});
}

void tst_HostBench::interfaceLines_data() {
    QTest::addColumn<QString>("scenario");
    // 0 when the scenario holds, 1 when an expectation failed while it ran, 65 when a line was
    // refused before it started.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the start of the one error line, after FILE:
    // Calls and writes, checked against the running controller before anything runs.
    QTest::newRow("call") << "+0 call setAdjustmentPageStatus\n"
                             "+0 expect getAdjustmentPageStatus 0\n"
                          << 0 << "";
    QTest::newRow("call with text for a number")
        << "+0 call setCCUControlSwitch on\n"
        << 65
        << "1: call: setCCUControlSwitch: argument 1 (int ccuState): 'on' is not a whole number";
    QTest::newRow("call out of range")
        << "+0 reverse on\n+0 call setCCUControlSwitch 4294967296\n"
        << 65
        << "2: call: setCCUControlSwitch: argument 1 (int ccuState): '4294967296' is out of the "
           "range of int (-2147483648 to 2147483647)";
    QTest::newRow("call with too many arguments")
        << "+0 call getPDCInfo 1\n"
        << 65 << "1: call: getPDCInfo takes 0 argument(s), not 1";
    QTest::newRow("set") << "+0 set iBlowerStatus 5\n+0 expect iBlowerStatus 5 within 2\n"
                         << 0 << "";
    QTest::newRow("set a read-only property") << "+0 set iCVBSStatus 1\n"
                                              << 65 << "1: set: 'iCVBSStatus' is read-only";
    // An invokable's result for given arguments.
    QTest::newRow("expect a call's result") << "+0 expect headerTouchCheck(10, 20) 1\n" << 0 << "";
    // The same call as in the row above with another expected value, so the message has to show
    // the result it really got.
    QTest::newRow("expect a call's other result")
        << "+0 expect headerTouchCheck(10, 20) 2 within 0.1\n"
        << 1 << "1: expected headerTouchCheck(10, 20) 2 within 0.1 s, got 1";
    QTest::newRow("expect a call that does not fit")
        << "+0 expect headerTouchCheck(10) 1\n"
        << 65 << "1: expect: headerTouchCheck takes 2 argument(s), not 1";
    // Order and absence.
    QTest::newRow("signals in order")
        << "+0.1 pdc rear on\n+0 expect signals pdcOn pdcchange exactly\n"
        << 0 << "";
    // The two signals of the row above in the opposite order: both occur, so only a check of the
    // order can fail here.
    QTest::newRow("signals out of order")
        << "+0.1 pdc rear on\n+0 expect signals pdcchange pdcOn exactly within 0.2\n"
        << 1 << "2: expected signals pdcchange pdcOn exactly within 0.2 s, got ";
    QTest::newRow("no signal") << "+0.1 pdc rear on\n+0 expect no signal pdcError for 0.2\n"
                               << 0 << "";
    QTest::newRow("a signal that must not come")
        << "+0.1 pdc rear on\n+0 expect no signal pdcOn for 0.2\n"
        << 1 << "2: expected no signal pdcOn for 0.2, got pdcOn";
    QTest::newRow("no frame") << "+0 expect no frame 1882 for 0.2\n" << 0 << "";
    // Setting the property makes the plug-in send this frame, which is why the row above, without
    // the set, holds.
    QTest::newRow("a frame that must not go")
        << "+0 set iACStatus 2\n+0 expect no frame 1882 for 0.2\n"
        << 1 << "2: expected no frame 1882 for 0.2, got 1 frame(s) 1882 sent";
    QTest::newRow("error count") << "+0.1 read-fault 1954 error -5\n+0 call ignitionSlot\n"
                                    "+0 expect error *ret = -5 count 1\n"
                                 << 0 << "";
    // The call leads to three error lines, of which one has the expected text. The message gives
    // both numbers, so a wrong pattern can be told from a missing error.
    QTest::newRow("error count differs")
        << "+0.1 read-fault 1954 error -5\n+0 call ignitionSlot\n"
           "+0 expect error *ret = -5 count 2 within 0.2\n"
        << 1
        << "3: expected error *ret = -5 count 2 within 0.2 s, got 1 matching of 3 error line(s)";
    // Without the read fault the same call gives no such line; the next row adds the fault and
    // must fail.
    QTest::newRow("no error") << "+0 call ignitionSlot\n+0 expect no error *ret = -5\n" << 0 << "";
    QTest::newRow("an error that must not come")
        << "+0.1 read-fault 1954 error -5\n+0 call ignitionSlot\n+0 expect no error *ret = -5\n"
        << 1 << "3: expected no error *ret = -5, got 1 matching of 3 error line(s)";
    // The look-back point moves past the expect lines once another command runs;
    // expect lines in a row look back to the same point.
    QTest::newRow("look-back after another command")
        << "+0.1 pdc rear on\n+0.2 expect signal pdcOn count 1\n+0 climate ac 0\n"
           "+0.2 expect signal pdcOn count 0\n"
        << 0 << "";
    QTest::newRow("consecutive expects share the look-back point")
        << "+0.1 pdc rear on\n+0.2 expect signal pdcOn count 1\n+0 expect signal pdcchange 1 0\n"
           "+0 expect signal pdcOn count 1\n"
        << 0 << "";
    // What the plug-in said while it started, before the host held it.
    QTest::newRow("start-up signals") << "0 reverse on\n+0.1 expect signal cvbsStatusOn count 1\n"
                                      << 0 << "";
    // The vehicle misbehaving on cue.
    QTest::newRow("a notification at the limit")
        << QStringLiteral("+0.1 notify 1576 9%1\n+0 expect signal lineToolVer 9\n")
               .arg(QString(" 0").repeated(63))
        << 0 << "";
    // The value 9 and 64 zeros make 65 bytes, one too many. The row above has 63 zeros and so
    // exactly 64.
    QTest::newRow("a notification past the limit")
        << QStringLiteral("+0 notify 1576 9%1\n").arg(QString(" 0").repeated(64)) << 65
        << "1: notify: a notification carries at most 64 payload bytes, not 65";
    QTest::newRow("a short read") << "+0.1 read-fault 1924 short 4\n+0 call getPDCInfo\n"
                                  << 0 << "";
    QTest::newRow("a read fault of no kind")
        << "+0 read-fault 1924 slow 4\n"
        << 65 << "1: read-fault: 'slow' is not error|short|off";
    QTest::newRow("video and clamp out of turn")
        << "+0.1 video-notify 2 1\n+0 expect signal cvbsStatusOn\n+0 clamp-notify off\n"
           "+0 expect getIgnitionDate 0\n"
        << 0 << "";
    QTest::newRow("a video status past a byte")
        << "+0.1 video-notify 2 256\n"
        << 65 << "1: video-notify: '256' is not a number from 0 to 255";
    QTest::newRow("a clamp state of no name")
        << "+0.1 clamp-notify sideways\n"
        << 65
        << "1: clamp-notify: 'sideways' is neither off|acc|on|crank nor a number from 0 to 255";
    // The first linetool command falls into the time when the service is away, so its signal must
    // not come. The second shows that the service works again after "back".
    QTest::newRow("a service away and back")
        << "+0.1 service core detach\n+0 linetool 9\n+0.2 expect no signal lineToolVer\n"
           "+0 service core back\n+0 linetool 9\n+0 expect signal lineToolVer 9\n"
        << 0 << "";
    QTest::newRow("a service of no name") << "+0 service radio detach\n"
                                          << 65 << "1: service: 'radio' is not core|video|common";
}

// Runs the row's lines as a scenario file. The message column lacks "hmi-host: FILE:", which is
// put in front here because the path is known only now.
void tst_HostBench::interfaceLines() {
    QFETCH(QString, scenario);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = writeFile(dir, "interface.scn", scenario.toUtf8());
    const Run r = host({"--scenario", file});
    QCOMPARE(r.exitCode, exitCode);
    const QStringList got = hostLines(r.errLines);
    // Rows with exit code 0 leave the message empty. They must have no line of the host's own at
    // all, as an empty start would match any.
    if (message.isEmpty()) {
        QVERIFY2(got.isEmpty(), qPrintable(got.join('\n')));
        return;
    }
    // One line even when several commands follow the one that failed or was refused.
    QCOMPARE(got.size(), 1);
    const QString wanted = "hmi-host: " + file + ':' + message;
    QVERIFY2(got[0].startsWith(wanted), qPrintable(got[0] + "\n  wanted " + wanted));
}

void tst_HostBench::controlRefusesBadCall() {
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    LiveHost live(socket);
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    // Over the socket a refused line ends neither the connection nor the host: the calls after it
    // on the same connection are answered as usual.
    QCOMPARE(c.command("call getPDCInfo 1"),
             QStringLiteral("error: call: getPDCInfo takes 0 argument(s), not 1"));
    QCOMPARE(c.command("set iCVBSStatus 1"),
             QStringLiteral("error: set: 'iCVBSStatus' is read-only"));
    QCOMPARE(c.command("call setAdjustmentPageStatus"), QStringLiteral("ok"));
    // Written with empty brackets here and without them in the rows of interfaceLines; both forms
    // name the same query.
    QCOMPARE(c.command("expect getAdjustmentPageStatus() 0"), QStringLiteral("ok"));
    QCOMPARE(c.command("quit"), QStringLiteral("ok"));
}

void tst_HostBench::coverageNamesOneMoreWrite() {
    // Two runs alike but for one more property written: hmi-cov's count of
    // written properties goes up by one, and that name leaves the never list.
    QTemporaryDir dir;
    const QString base =
        "+0 set iBlowerStatus 5\n+0.1 conn front fault\n+0.1 expect iBlowerStatus *\n";
    QStringList written;
    QString connections;
    // The first run adds nothing and the second sets one more property, so a difference in the
    // count can only come from that line.
    for (const QString& extra : {QString(), QStringLiteral("+0 set iMaxStatus 2\n")}) {
        // The number of results so far, 0 and then 1, which keeps the files of the two runs apart.
        const QString n = QString::number(written.size());
        const QString json = dir.filePath("run" + n + ".json");
        const QString file = writeFile(dir, "run" + n + ".scn", (base + extra).toUtf8());
        const Run r = host({"--scenario", file, "--coverage", json});
        QCOMPARE(r.exitCode, 0);
        const Run cov = run(QStringLiteral(HMI_COV), {json});
        QCOMPARE(cov.exitCode, 0);
        const QStringList line =
            cov.out.split('\n').filter(QRegularExpression("^properties written"));
        QCOMPARE(line.size(), 1);
        written << line[0];
        // The second run's line replaces the first's, so the check below is about the last run.
        // value(0) gives an empty string when there is no such line, and the check then fails with
        // a readable message.
        connections = cov.out.split('\n').filter(QRegularExpression("^connection states")).value(0);
    }
    // The settings notification of the front PDC unit counts as that state seen.
    QVERIFY2(!connections.contains(QRegularExpression("\\bPdcFront=2\\b")) &&
                 connections.contains(QRegularExpression("\\bPdcFront=1\\b")),
             qPrintable(connections));
    // The first number is how many were written, the second how many there are.
    const QRegularExpression count("^properties written +(\\d+)/(\\d+)");
    const QRegularExpressionMatch before = count.match(written[0]);
    const QRegularExpressionMatch after = count.match(written[1]);
    QVERIFY2(before.hasMatch() && after.hasMatch(), qPrintable(written.join('\n')));
    QCOMPARE(after.captured(1).toInt(), before.captured(1).toInt() + 1);
    // The total belongs to the controller's interface and not to the run, so it must not move.
    QCOMPARE(after.captured(2), before.captured(2));
    QVERIFY(written[0].contains("iMaxStatus"));
    QVERIFY(!written[1].contains("iMaxStatus"));
}

// Makes a main() with a QCoreApplication only. The tests run the host as a separate process, so
// they need no display themselves.
QTEST_GUILESS_MAIN(tst_HostBench)
#include "tst_host_bench.moc"
