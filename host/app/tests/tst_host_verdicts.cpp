// hmi-host's verdicts as CI reads them: the exit code and the JUnit report of
// expectations from a file and from a client, expectations that never ran,
// empty option values, and a scenario played on the virtual clock while
// clients are connected.

#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "host_run.h"

namespace {

using hostrun::finished;
using hostrun::Run;

// Standard input is closed at once, so a host that reads it finds end of file rather than waiting.
// The call returns when the host has ended; a test that must talk to a running host uses LiveHost
// instead.
Run host(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(HMI_HOST), QStringList{"--offscreen"} + args);
    p.closeWriteChannel();
    return finished(p);
}

// Standard error also carries lines that are not the host's own, such as the plug-in's log.
// Comparing just the prefixed ones keeps the tests from depending on those.
QStringList hostLines(const QStringList& errLines) {
    return errLines.filter(QRegularExpression("^hmi-host: "));
}

// The JUnit file's test cases as "name" or "name: skipped|failure: message".
QStringList junitCases(const QString& path) {
    QFile f(path);
    // A missing report becomes a list that no expected list equals, so the comparison in the test
    // fails and its message names the reason.
    if (!f.open(QIODevice::ReadOnly))
        return {"<no report>"};
    QXmlStreamReader x(&f);
    QStringList cases;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A failure or skipped element is nested in its testcase, whose start tag has therefore
        // been read already, and cases.last() is the case it belongs to. The isEmpty() test covers
        // such an element standing before any case.
        if (x.name() == QLatin1String("testcase"))
            cases << x.attributes().value("name").toString();
        else if (!cases.isEmpty() &&
                 (x.name() == QLatin1String("failure") || x.name() == QLatin1String("skipped")))
            cases.last() +=
                ": " + x.name().toString() + ": " + x.attributes().value("message").toString();
    }
    // The reader also stops at malformed XML. The cases gathered up to there are thrown away, so a
    // report cut off half-way cannot match by its first part.
    return x.hasError() ? QStringList{"<not XML: " + x.errorString() + ">"} : cases;
}

// A client of the control socket that reads answers line by line.
class Client {
public:
    bool connect(const QString& path) {
        m_socket.connectToServer(path);
        return m_socket.waitForConnected(5000);
    }
    // The answer's last line: "ok", "error: ..." or "<none>" after ms.
    QString command(const QByteArray& line, int ms = 20000) {
        // Lines that are not an answer, such as trace output, are stored in seen and passed over.
        // The function returns at the first answer, so what the host sends later stays in the
        // socket until the next call.
        m_socket.write(line + '\n');
        m_socket.waitForBytesWritten(5000);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (m_socket.canReadLine()) {
                const QString got = QString::fromUtf8(m_socket.readLine()).trimmed();
                seen << got;
                if (got == QLatin1String("ok") || got.startsWith("error: "))
                    return got;
            }
            m_socket.waitForReadyRead(100);
        }
        return QStringLiteral("<none>");
    }
    // The answer is not read. A later command() on the same client would take it for its own, so a
    // client used with send() should not be used for commands as well.
    void send(const QByteArray& line) {
        m_socket.write(line + '\n');
        m_socket.waitForBytesWritten(5000);
    }
    // The list grows over the whole life of the client and is not cleared between commands.
    QStringList seen; // every line the host sent

private:
    QLocalSocket m_socket;
};

} // namespace

// The tests run the host in two ways. Some play a file to its end and read the exit code; others
// keep a LiveHost running, wait until it announces its socket, send commands through Client or
// hmi-ctl, and end it with "quit". The JUnit report is read after the host has ended in both.
class tst_HostVerdicts : public QObject {
    Q_OBJECT
private slots:
    void clientExpectations_data();
    void clientExpectations();
    void scenarioNotReached();
    void emptyValuesRefused_data();
    void emptyValuesRefused();
    void virtualTimeScenarioWithClients();
    void screenshotsTakeNoTime_data();
    void screenshotsTakeNoTime();
    void junitNamesStayAndValidate();
    void controlAnswersSayWhatHappened_data();
    void controlAnswersSayWhatHappened();
    void quickTestRunnerOptions();
};

// The rows rely on iBlowerStatus being 3 in a host without a scenario. A "within" part appears in
// the failure message but not in the case name, so changing a time limit does not rename the case.
void tst_HostVerdicts::clientExpectations_data() {
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("cases");
    QTest::newRow("held") << QByteArrayList{"expect iBlowerStatus 3"} << 0
                          << QStringList{"expect iBlowerStatus 3"};
    QTest::newRow("failed") << QByteArrayList{"expect iBlowerStatus 4 within 0.1"} << 1
                            << QStringList{
                                   "expect iBlowerStatus 4: failure: expected iBlowerStatus 4 "
                                   "within 0.1 s, got 3"};
    QTest::newRow("failed, then held")
        << QByteArrayList{"expect iBlowerStatus 4 within 0.1", "expect iBlowerStatus 3"} << 1
        << QStringList{"expect iBlowerStatus 4: failure: expected iBlowerStatus 4 "
                       "within 0.1 s, got 3",
                       "expect iBlowerStatus 3"};
}

// A client's expectation counts as a file's does: 1 when one failed.
void tst_HostVerdicts::clientExpectations() {
    QFETCH(QByteArrayList, lines);
    QFETCH(int, exitCode);
    QFETCH(QStringList, cases);
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    const QString junit = dir.filePath("ctl.xml");
    hostrun::LiveHost live({"--offscreen", "--control", socket, "--junit", junit});
    // Connecting before the host has announced its socket would be a race, so the test waits for
    // that line first.
    QVERIFY2(live.waitForOut("control socket "), qPrintable(live.output()));
    for (const QByteArray& line : lines) {
        QProcess ctl;
        // hmi-ctl gets the words as separate arguments: "expect iBlowerStatus 3" arrives as three
        // arguments after the socket path. A command with quoted spaces could not be written in
        // the rows this way.
        ctl.start(QStringLiteral(HMI_CTL),
                  QStringList{socket} + QString::fromUtf8(line).split(' '));
        const Run r = finished(ctl);
        // The word "within" doubles as the mark of a line that is meant to fail, which holds for
        // the rows above. A new row whose expectation uses "within" and succeeds would break this
        // check.
        QCOMPARE(r.exitCode, line.contains("within") ? 1 : 0);
    }
    QProcess quit;
    quit.start(QStringLiteral(HMI_CTL), {socket, "quit"});
    QCOMPARE(finished(quit).exitCode, 0);
    // Each hmi-ctl call reported its own expectation; the host's exit code sums up the session. In
    // the third row the last expectation held, yet the code stays 1 because an earlier one failed.
    QCOMPARE(live.finish(), exitCode);
    QCOMPARE(junitCases(junit), cases);
}

void tst_HostVerdicts::scenarioNotReached() {
    // An expectation the session never reached is no pass: a file's after
    // its end, a client's still waiting at quit.
    QTemporaryDir dir;
    const QString file =
        hostrun::writeFile(dir.filePath("early.scn"), "0 expect iBlowerStatus 3\n"
                                                      "0.1 quit\n"
                                                      "0.2 expect iBlowerStatus 3\n");
    const QString junit = dir.filePath("report.xml");
    const Run r = host({"--scenario", file, "--junit", junit});
    // An expectation that never ran has a code of its own, 5, apart from the 1 for one that
    // failed. Here the first held at 0 s, the session ended at 0.1 s and the one at 0.2 s was
    // never reached.
    QCOMPARE(r.exitCode, 5);
    QCOMPARE(hostLines(r.errLines),
             QStringList{"hmi-host: 1 expectation never ran: the session ended first"});
    // value(1) gives an empty string when the report has fewer than two cases, so a short report
    // fails the comparison instead of reading past the list. The " (2)" tells the second case from
    // the first, which has the same text.
    QCOMPARE(junitCases(junit).value(1), "expect iBlowerStatus 3 (2): skipped: " + file +
                                             ":3: not reached: the session ended first");

    const QString socket = dir.filePath("hmi.sock");
    // The second host writes to the same report path, which is why the first report had to be
    // checked before this point.
    hostrun::LiveHost live({"--offscreen", "--control", socket, "--junit", junit});
    QVERIFY2(live.waitForOut("control socket "), qPrintable(live.output()));
    // Two clients are needed: the first is still waiting for its answer when the session ends, so
    // the command to quit has to come over another connection.
    Client waiting, other;
    QVERIFY(waiting.connect(socket) && other.connect(socket));
    waiting.send("expect iCVBSStatus 5 within 60");
    QCOMPARE(other.command("quit"), QStringLiteral("ok"));
    QCOMPARE(live.finish(), 5);
    QCOMPARE(junitCases(junit), QStringList{"expect iCVBSStatus 5: skipped: not "
                                            "finished: the session ended first"});
}

void tst_HostVerdicts::emptyValuesRefused_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("line");
    // The list is compared with the host's own help below, so an option added to the host without
    // a row here fails the test. control is left out because its message has a different wording,
    // and it gets its own row at the end.
    const QStringList valued = {"plugin",          "scenario",   "record",     "trace-format",
                                "screenshot-dir",  "dump-state", "junit",      "coverage",
                                "fail-attach",     "qml",        "export-qml", "panel",
                                "panel-token-file"};
    // --help names every option that takes a value as --NAME <VALUE>: each is here.
    QProcess help;
    help.start(QStringLiteral(HMI_HOST), {"--help"});
    const Run r = finished(help);
    QRegularExpression valueOption("--([a-z-]+) <([^>]+)>");
    QStringList inHelp;
    for (auto m = valueOption.globalMatch(r.out); m.hasNext();)
        inHelp << m.next().captured(1);
    QVERIFY2(!inHelp.isEmpty(), qPrintable(r.out));
    for (const QString& name : inHelp) {
        if (name == QLatin1String("control"))
            continue;
        QVERIFY2(valued.contains(name), qPrintable("--" + name + " is missing from the table"));
    }
    for (const QString& name : valued) {
        // The text in the brackets is taken from the help, so the expected message follows it: if
        // the help said "--junit <FILE>", the row would expect "(FILE)". The space after the name
        // keeps --panel from matching --panel-token-file, and the two dashes keep --qml from
        // matching --export-qml.
        const auto m = QRegularExpression("--" + name + " <([^>]+)>").match(r.out);
        QTest::newRow(qPrintable(name))
            << name
            << QStringLiteral("hmi-host: --%1 needs a value (%2), not an empty one")
                   .arg(name, m.captured(1));
    }
    QTest::newRow("control") << "control"
                             << QStringLiteral("hmi-host: --control needs a socket path or name");
}

// "--junit $OUT" with OUT unset: refused, never a run that tests nothing.
void tst_HostVerdicts::emptyValuesRefused() {
    QFETCH(QString, option);
    QFETCH(QString, line);
    // A shell can produce an empty value in two spellings, as a separate empty argument and as
    // "--junit=" with nothing behind it. Both must give the same single line.
    for (const QStringList& args :
         {QStringList{"--" + option, ""}, QStringList{"--" + option + "="}}) {
        const Run r = host(args);
        QCOMPARE(r.exitCode, 64);
        QCOMPARE(r.errLines, QStringList{line});
    }
}

// With --control beside --scenario the file's timeline moves the virtual
// clock on its own; a client may still advance it, and then it stays put.
void tst_HostVerdicts::virtualTimeScenarioWithClients() {
    QTemporaryDir dir;
    const QString file =
        hostrun::writeFile(dir.filePath("alone.scn"), "0.5 tap climate.driverBlowerUp\n"
                                                      "+0 expect iBlowerStatus 4 within 1\n"
                                                      "30 expect iBlowerStatus 4\n");
    const QString socket = dir.filePath("hmi.sock");
    const QString junit = dir.filePath("report.xml");
    hostrun::LiveHost live(
        {"--virtual-time", "--control", socket, "--scenario", file, "--junit", junit});
    // The last expectation stands at 30 s and the scenario finishes a second after it, at 31.000 s
    // on the virtual clock. Waiting for the line ensures that the file's part is over before the
    // client moves the time.
    QVERIFY2(live.waitForOut("alone.scn finished after 31.000 s"), qPrintable(live.output()));
    Client c;
    QVERIFY(c.connect(socket));
    QCOMPARE(c.command("advance 2"), QStringLiteral("ok"));
    QCOMPARE(c.command("settle"), QStringLiteral("ok"));
    QCOMPARE(c.command("expect iBlowerStatus 4"), QStringLiteral("ok"));
    // The clock stood still after the scenario's end until the client moved it.
    QCOMPARE(c.command("trace on"), QStringLiteral("ok"));
    QCOMPARE(c.command("reverse on"), QStringLiteral("ok"));
    const QStringList traced = c.seen.filter(QRegularExpression("^trace: "));
    // 31 s from the scenario plus the 2 s advanced make 33.000. A clock that had run on by itself
    // between the commands would show a later time.
    QVERIFY2(!traced.isEmpty() && traced.first().contains(QRegularExpression("^trace: +33\\.000 ")),
             qPrintable(c.seen.join('\n')));
    QCOMPARE(c.command("quit"), QStringLiteral("ok"));
    QCOMPARE(live.finish(), 0);
    // Two cases come from the file and one from the client, all in the same report.
    QCOMPARE(junitCases(junit).size(), 3);
}

void tst_HostVerdicts::screenshotsTakeNoTime_data() {
    QTest::addColumn<QString>("scenario");
    for (const char* name : {"reverse-camera", "climate-session"})
        QTest::newRow(name) << QStringLiteral(SCENARIOS "/%1.scn").arg(name);
}

// On the virtual clock a picture is taken at one moment: the recording, the
// trace and the report are the same bytes with and without the pictures.
void tst_HostVerdicts::screenshotsTakeNoTime() {
    QFETCH(QString, scenario);
    QTemporaryDir dir;
    // The first index is the pass, without and with pictures; the second is the kind of output, in
    // the order of names below.
    QByteArray outputs[2][3];
    for (int pictures = 0; pictures < 2; ++pictures) {
        const QString at = dir.filePath(QString::number(pictures));
        QVERIFY(QDir().mkpath(at));
        QStringList args{"--virtual-time", "--scenario",   scenario,   "--trace",
                         "--trace-format", "json",         "--record", at + "/run.scn",
                         "--junit",        at + "/run.xml"};
        if (pictures == 1)
            args << "--screenshot-dir" << at;
        const Run r = host(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
        // Standard output carries other lines beside the trace. The JSON events are recognised by
        // their opening brace and the rest is dropped before the comparison.
        QStringList trace = r.out.split('\n').filter(QRegularExpression("^\\{"));
        outputs[pictures][0] = trace.join('\n').toUtf8();
        outputs[pictures][1] = hostrun::readText(at + "/run.scn").toUtf8();
        outputs[pictures][2] = hostrun::readText(at + "/run.xml").toUtf8();
        // This proves that the second pass really took pictures. Otherwise two identical runs
        // would agree and the test would show nothing.
        if (pictures == 1)
            QVERIFY(!QDir(at).entryList({"*.png"}).isEmpty());
    }
    const char* names[] = {"trace", "recording", "JUnit report"};
    for (int i = 0; i < 3; ++i) {
        // Two empty outputs would count as equal, so each must hold something before it is
        // compared.
        QVERIFY2(!outputs[0][i].isEmpty(), names[i]);
        QVERIFY2(outputs[0][i] == outputs[1][i],
                 qPrintable(QStringLiteral("the %1 differs:\n%2\n----\n%3")
                                .arg(names[i], QString::fromUtf8(outputs[0][i]),
                                     QString::fromUtf8(outputs[1][i]))));
    }
}

// "" when xmllint finds the file valid against our JUnit schema.
QString schemaProblem(const QString& path) {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {"--noout", "--schema", JUNIT_XSD, path});
    // A missing xmllint is reported as a problem of its own rather than skipped, so the schema
    // check cannot drop out unnoticed on a machine without the tool.
    if (!lint.waitForFinished(30000) || lint.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xmllint did not run (Debian: libxml2-utils): ") + lint.errorString();
    // The report's text follows xmllint's message, so a failure on a remote machine can be
    // understood without the file, which is deleted with the temporary folder.
    return lint.exitCode() == 0
               ? QString()
               : QString::fromUtf8(lint.readAllStandardError()) + hostrun::readText(path);
}

// A report of every kind of case: names made of the expectations' own text,
// unchanged by a line inserted above them, and valid against the schema.
void tst_HostVerdicts::junitNamesStayAndValidate() {
    QTemporaryDir dir;
    const QByteArray body = "0.1 expect screen climate\n"
                            "+0 tap nav.parking\n"
                            "+0 expect screen parking\n"
                            "+0 tap no.such.item\n"
                            "+0 expect screen climate within 0.1   # fails\n"
                            "+0 expect screen parking\n"
                            "+0.1 quit\n"
                            "+0.1 expect screen parking\n";
    QStringList names[2];
    // The second pass puts a comment and a blank line on top, so every command moves down by two
    // lines. Names built from line numbers would change; names built from the text must not.
    for (int inserted = 0; inserted < 2; ++inserted) {
        const QString file = hostrun::writeFile(
            dir.filePath(QStringLiteral("kinds%1.scn").arg(inserted)),
            (inserted == 1 ? QByteArray("# a comment line above them all\n\n") : QByteArray()) +
                body);
        const QString junit = dir.filePath(QStringLiteral("kinds%1.xml").arg(inserted));
        const Run r = host({"--scenario", file, "--junit", junit});
        // The run has both a failed expectation and one that is never reached after the quit. The
        // failure wins: the code is 1, not 5.
        QCOMPARE(r.exitCode, 1);
        const QString problem = schemaProblem(junit);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        names[inserted] = junitCases(junit);
        // The messages may hold line numbers, which differ between the passes. Cutting at the
        // first ": " leaves the name.
        for (QString& n : names[inserted])
            n = n.section(": ", 0, 0);
    }
    // The tap on an unknown item gets a case because it failed, while the successful tap on
    // nav.parking leaves none. Repeats are numbered per text, so the three parking expectations
    // become plain, (2) and (3). The outer brackets are needed because the preprocessor would
    // split the braces at their commas.
    QCOMPARE(names[0], (QStringList{"expect screen climate", "expect screen parking",
                                    "tap no.such.item", "expect screen climate (2)",
                                    "expect screen parking (2)", "expect screen parking (3)"}));
    QCOMPARE(names[1], names[0]);

    // A client's cases, the one still waiting at the end among them.
    const QString socket = dir.filePath("hmi.sock");
    const QString junit = dir.filePath("control.xml");
    hostrun::LiveHost live({"--offscreen", "--control", socket, "--junit", junit});
    QVERIFY2(live.waitForOut("control socket "), qPrintable(live.output()));
    Client c, waiting;
    QVERIFY(c.connect(socket) && waiting.connect(socket));
    QCOMPARE(c.command("expect iCVBSStatus 0"), QStringLiteral("ok"));
    QCOMPARE(c.command("expect iCVBSStatus 0"), QStringLiteral("ok"));
    // With "within 0" the expectation fails without waiting, which gives the report a failed case
    // beside the two that hold and the one left unfinished.
    QVERIFY(c.command("expect iCVBSStatus 1 within 0").startsWith("error: "));
    waiting.send("expect iCVBSStatus 5 within 60");
    QCOMPARE(c.command("quit"), QStringLiteral("ok"));
    QCOMPARE(live.finish(), 1);
    const QString problem = schemaProblem(junit);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList cases = junitCases(junit);
    for (QString& n : cases)
        n = n.section(": ", 0, 0);
    QCOMPARE(cases, (QStringList{"expect iCVBSStatus 0", "expect iCVBSStatus 0 (2)",
                                 "expect iCVBSStatus 1", "expect iCVBSStatus 5"}));
}

void tst_HostVerdicts::controlAnswersSayWhatHappened_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("answer");
    QTest::newRow("screenshot without a folder")
        << QStringList{} << QByteArray("screenshot shot")
        << "error: screenshot shot not written: the host runs without --screenshot-dir";
    // The dot stands for the run's temporary folder, which does not exist yet when the rows are
    // built; controlAnswersSayWhatHappened() replaces it.
    QTest::newRow("screenshot into a folder")
        << QStringList{"--screenshot-dir", "."} << QByteArray("screenshot shot") << "ok";
    QTest::newRow("a tap beside the item")
        << QStringList{} << QByteArray("tap climate.header 5000 10")
        << "error: 5000, 10 lies outside 'climate.header', which is 400 x 350";
    // 0.0005 s is half a millisecond, which the clock cannot count. The host has to refuse it
    // rather than round it and answer ok.
    QTest::newRow("a time finer than the clock")
        << QStringList{"--virtual-time"} << QByteArray("advance 0.0005")
        << "error: advance: '0.0005' has more than three decimals; times count whole "
           "milliseconds";
}

// A client's answer says what happened: never `ok` for what was not done.
void tst_HostVerdicts::controlAnswersSayWhatHappened() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, line);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    const QString socket = dir.filePath("hmi.sock");
    for (QString& a : args)
        if (a == QLatin1String("."))
            a = dir.path();
    hostrun::LiveHost live(QStringList{"--offscreen", "--control", socket} + args);
    QVERIFY2(live.waitForOut("control socket "), qPrintable(live.output()));
    Client c;
    QVERIFY(c.connect(socket));
    // The climate screen is put up first, because one of the rows taps an item on it and the
    // screenshot rows need something drawn.
    QCOMPARE(c.command("show climate"), QStringLiteral("ok"));
    QCOMPARE(c.command(line), answer);
    // An ok must be backed by a file with content, not just by the answer.
    if (answer == QLatin1String("ok"))
        QVERIFY(QFileInfo(dir.filePath("shot.png")).size() > 0);
    QCOMPARE(c.command("quit"), QStringLiteral("ok"));
    live.finish();
}

// hmi-quicktest says what it is and what it takes, and never writes its
// results over a test it runs.
void tst_HostVerdicts::quickTestRunnerOptions() {
    QProcess version;
    version.start(QStringLiteral(HMI_QUICKTEST), {"--version"});
    Run r = finished(version);
    QCOMPARE(r.exitCode, 0);
    // The whole output is compared, so nothing may be printed around the version.
    // AC_PROJECT_VERSION has to be a string literal, since it is joined to its neighbours at
    // compile time.
    QCOMPARE(r.out, QStringLiteral("hmi-quicktest " AC_PROJECT_VERSION "\n"));

    QProcess help;
    help.start(QStringLiteral(HMI_QUICKTEST), {"--help"});
    r = finished(help);
    for (const char* own : {"--plugin PATH", "--screens DIR", "--version"})
        QVERIFY2(r.out.contains(QLatin1String(own)), qPrintable(r.out));
    QVERIFY2(r.out.contains("-functions"), qPrintable(r.out)); // and Qt Quick Test's own

    QTemporaryDir dir;
    const QByteArray test = "import QtQuick 2.0\nimport QtTest 1.2\nTestCase { name: \"t\"; "
                            "function test_one() { compare(1, 1) } }\n";
    const QString file = hostrun::writeFile(dir.filePath("tst_mine.qml"), test);
    // The second spelling reaches the same file through "/./", so comparing the names as text
    // would not be enough. The ",xml" is Qt Test's way of giving the format and has to be split
    // off before the path is compared.
    for (const QString& out : {file, dir.filePath("./tst_mine.qml")}) {
        QProcess over;
        over.start(QStringLiteral(HMI_QUICKTEST), {"-input", file, "-o", out + ",xml"});
        r = finished(over);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.errLines.join('\n').contains("would replace a test file of -input"),
                 qPrintable(r.errLines.join('\n')));
        // The refusal must come before the output is opened: opening it for writing would already
        // have emptied the test file.
        QCOMPARE(hostrun::readText(file).toUtf8(), test);
    }

    // An empty value is refused, not taken as the default.
    for (const char* option : {"--plugin", "--screens"}) {
        QProcess empty;
        empty.start(QStringLiteral(HMI_QUICKTEST),
                    {QLatin1String(option), QString(), "-input", file});
        r = finished(empty);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(
            r.errLines.size() == 1 &&
                r.errLines[0].startsWith(
                    QStringLiteral("hmi-quicktest: %1 needs a value (").arg(QLatin1String(option))),
            qPrintable(r.errLines.join('\n')));
    }

    // Without XDG_RUNTIME_DIR the runner takes its private folder, as the
    // host does, and Qt has nothing to warn about.
    QProcess bare;
    // The rest of the environment is kept, because the runner may need it to find its libraries.
    // The offscreen platform spares it a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    bare.setProcessEnvironment(env);
    bare.start(QStringLiteral(HMI_QUICKTEST), {"-input", file});
    r = finished(bare);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QVERIFY2(r.errLines.filter("XDG_RUNTIME_DIR").isEmpty(), qPrintable(r.errLines.join('\n')));
}

// A core application without a GUI is enough here: windows are opened by the child processes,
// while the test itself uses just sockets and processes.
QTEST_GUILESS_MAIN(tst_HostVerdicts)
#include "tst_host_verdicts.moc"
