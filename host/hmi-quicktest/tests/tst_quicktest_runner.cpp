// hmi-quicktest run as a test's author runs it, on the fixtures in quick/:
// what -functions lists, how a test function over its time limit fails, and
// that each helper of AcCtrl.Testing fails its test on a wrong argument.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "host_run.h"

using hostrun::Run;

namespace {

const QString kFixtures = QStringLiteral(FIXTURES);

Run quicktest(const QStringList& args, const QProcessEnvironment& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.remove("QTEST_FUNCTION_TIMEOUT");
    for (const QString& key : env.keys())
        e.insert(key, env.value(key));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(HMI_QUICKTEST), args);
    // Every run here ends in seconds; a runner still going after a minute
    // reads as exit -1, which each test reports with the output.
    return hostrun::finished(p, 60000);
}

QString failLine(const QString& function, const QString& message) {
    return QStringLiteral("FAIL!  : hmi-quicktest::%1 %2").arg(function, message);
}

QStringList lines(const QString& text, const QString& prefix) {
    QStringList out;
    for (const QString& line : text.split('\n'))
        if (line.startsWith(prefix))
            out << line;
    return out;
}

} // namespace

class tst_QuicktestRunner : public QObject {
    Q_OBJECT
private slots:
    void functionsListed_data();
    void functionsListed();
    void timeLimit_data();
    void timeLimit();
    void timeLimitPerRow();
    void timeLimitKeepsReports();
    void timeLimitStuck_data();
    void timeLimitStuck();
    void timeLimitRefused_data();
    void timeLimitRefused();
    void wrongHelperArguments_data();
    void wrongHelperArguments();

private:
    Run m_wrong; // the run of tst_wrong_arguments.qml, once
};

void tst_QuicktestRunner::functionsListed_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("rules");
    const QString hangs = kFixtures + "/tst_time_limit.qml";
    const QStringList hanging{"Hangs::test_done()",       "Hangs::test_wait()",
                              "Hangs::test_tryCompare()", "Hangs::test_loop()",
                              "Hangs::test_sleep()",      "Hangs::test_rows()",
                              "Hangs::test_eachRow()"};
    // The file's functions hang: listed, none may run.
    QTest::newRow("plain TestCase") << hangs << hanging << QString();
    QTest::newRow("quiet debug stream") << hangs << hanging << "default.debug=false";
    QTest::newRow("ScreenTestCase")
        << QStringLiteral(QUICK_TESTS "/tst_testing_module.qml")
        << QStringList{"TestingModule::test_command()", "TestingModule::test_vehicleState()",
                       "TestingModule::test_sentAndCleared()", "TestingModule::test_colourAt()",
                       "TestingModule::test_createScreen()"}
        << "default.debug=false";
}

// -functions lists CASE::FUNCTION() lines on stdout, as QtTest lists a C++
// test's, and runs nothing.
void tst_QuicktestRunner::functionsListed() {
    QFETCH(QString, input);
    QFETCH(QStringList, listed);
    QFETCH(QString, rules);
    QProcessEnvironment env;
    if (!rules.isEmpty())
        env.insert("QT_LOGGING_RULES", rules);
    const Run r = quicktest({"-input", input, "-functions"}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.errLines.join('\n')));
    QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), listed);
}

void tst_QuicktestRunner::timeLimit_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QString>("message");
    const QString rest = QStringLiteral("; the rest of the run does not run");
    QTest::newRow("wait") << QStringList{"--test-timeout", "0.3", "Hangs::test_wait"} << QString()
                          << "Hangs::test_wait()"
                          << "did not finish within 0.3 s (--test-timeout 0.3)" + rest;
    QTest::newRow("tryCompare") << QStringList{"--test-timeout", "0.3", "Hangs::test_tryCompare"}
                                << QString() << "Hangs::test_tryCompare()"
                                << "did not finish within 0.3 s (--test-timeout 0.3)" + rest;
    // A script that lets no events through is interrupted.
    QTest::newRow("busy loop") << QStringList{"--test-timeout", "0.3", "Hangs::test_loop"}
                               << QString() << "Hangs::test_loop()"
                               << "did not finish within 0.3 s (--test-timeout 0.3)" + rest;
    // Each row has the limit of its own; the slow one is named.
    QTest::newRow("data row") << QStringList{"--test-timeout", "0.3", "Hangs::test_rows"}
                              << QString() << "Hangs::test_rows(slow)"
                              << "did not finish within 0.3 s (--test-timeout 0.3)" + rest;
    // Qt's variable for C++ tests, in milliseconds.
    QTest::newRow("QTEST_FUNCTION_TIMEOUT")
        << QStringList{"Hangs::test_wait"} << "300"
        << "Hangs::test_wait()"
        << "did not finish within 0.3 s (QTEST_FUNCTION_TIMEOUT=300)" + rest;
    QTest::newRow("option over variable")
        << QStringList{"--test-timeout", "0.2", "Hangs::test_wait"} << "600000"
        << "Hangs::test_wait()"
        << "did not finish within 0.2 s (--test-timeout 0.2)" + rest;
}

// A test function over its limit fails with one line naming it and the
// limit; the run ends there with exit 1, the totals written.
void tst_QuicktestRunner::timeLimit() {
    QFETCH(QStringList, args);
    QFETCH(QString, environment);
    QFETCH(QString, failed);
    QFETCH(QString, message);
    QProcessEnvironment env;
    if (!environment.isEmpty())
        env.insert("QTEST_FUNCTION_TIMEOUT", environment);
    const Run r = quicktest(QStringList{"-input", kFixtures + "/tst_time_limit.qml"} + args, env);
    const QString all = r.out + r.errLines.join('\n');
    QVERIFY2(r.exitCode == 1, qPrintable(all));
    QCOMPARE(lines(r.out, "FAIL!"), QStringList{failLine(failed, message)});
    QVERIFY2(r.out.contains(QRegularExpression("Totals: [0-9]+ passed, 1 failed")),
             qPrintable(all));
}

// The limit is each row's: three rows of 0.4 s pass a limit of 1 s.
void tst_QuicktestRunner::timeLimitPerRow() {
    const Run r = quicktest({"-input", kFixtures + "/tst_time_limit.qml", "--test-timeout", "1",
                             "Hangs::test_eachRow"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.errLines.join('\n')));
    QCOMPARE(lines(r.out, "PASS").size(), 5);
}

// With the log in files, the failure is in them, written whole, and stderr
// says it in one line.
void tst_QuicktestRunner::timeLimitKeepsReports() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const Run r = quicktest({"-input", kFixtures + "/tst_time_limit.qml", "--test-timeout", "0.3",
                             "-o", junit + ",junitxml", "Hangs::test_done", "Hangs::test_rows"});
    QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.errLines.join('\n')));
    QCOMPARE(r.errLines.filter("hmi-quicktest:"),
             QStringList{"hmi-quicktest: Hangs::test_rows(slow) did not finish within 0.3 s "
                         "(--test-timeout 0.3); the rest of the run does not run"});
    const QString report = hostrun::readText(junit);
    QVERIFY2(report.contains("<testcase result=\"pass\" name=\"Hangs::test_done\"/>"),
             qPrintable(report));
    QVERIFY2(report.contains("<testcase result=\"fail\" name=\"Hangs::test_rows\">"),
             qPrintable(report));
    QVERIFY2(report.trimmed().endsWith("</testsuite>"), qPrintable(report));
}

void tst_QuicktestRunner::timeLimitStuck_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("in C++") << QStringList{kFixtures + "/tst_time_limit.qml", "Hangs::test_sleep"}
                            << "hmi-quicktest: Hangs::test_sleep() did not finish within 0.3 s "
                               "(--test-timeout 0.3) and cannot be stopped; the run ends "
                               "without its reports";
    QTest::newRow("counted as done")
        << QStringList{kFixtures + "/tst_time_limit_counted.qml"}
        << "hmi-quicktest: Counted::test_loop() did not finish within 0.3 s (--test-timeout 0.3); "
           "the rest of the run does not run; the run ends without its reports";
}

// Where the failure cannot be taken (stuck in C++; interrupted after Qt Quick
// Test counted the file as done) the run ends with the message and exit 1,
// and the reports, which would read as a pass, are not written, nor left
// half-written beside their place.
void tst_QuicktestRunner::timeLimitStuck() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const Run r =
        quicktest(QStringList{"--test-timeout", "0.3", "-o", junit + ",junitxml", "-input"} + args);
    QVERIFY2(r.exitCode == 1, qPrintable(r.out + r.errLines.join('\n')));
    QCOMPARE(r.errLines.filter("hmi-quicktest:"), QStringList{message});
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void tst_QuicktestRunner::timeLimitRefused_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("message");
    const QString seconds = "hmi-quicktest: --test-timeout needs a number of seconds from 0.001 "
                            "to 86400, not '%1'";
    QTest::newRow("zero") << QStringList{"--test-timeout", "0"} << QString() << seconds.arg("0");
    QTest::newRow("negative") << QStringList{"--test-timeout", "-5"} << QString()
                              << seconds.arg("-5");
    QTest::newRow("a word") << QStringList{"--test-timeout", "soon"} << QString()
                            << seconds.arg("soon");
    QTest::newRow("empty") << QStringList{"--test-timeout", ""} << QString() << seconds.arg("");
    QTest::newRow("no value") << QStringList{"--test-timeout"} << QString()
                              << "hmi-quicktest: --test-timeout needs a value";
    QTest::newRow("variable in seconds")
        << QStringList{} << "1.5"
        << "hmi-quicktest: QTEST_FUNCTION_TIMEOUT needs whole milliseconds from 1 to 86400000, "
           "not '1.5'";
}

// A limit that is no limit is refused before anything runs, exit 2.
void tst_QuicktestRunner::timeLimitRefused() {
    QFETCH(QStringList, args);
    QFETCH(QString, environment);
    QFETCH(QString, message);
    QProcessEnvironment env;
    if (!environment.isEmpty())
        env.insert("QTEST_FUNCTION_TIMEOUT", environment);
    const Run r = quicktest(
        QStringList{"-input", kFixtures + "/tst_time_limit.qml", "Hangs::test_done"} + args, env);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.errLines, QStringList{message});
    QVERIFY2(!r.out.contains("PASS"), qPrintable(r.out));
}

void tst_QuicktestRunner::wrongHelperArguments_data() {
    QTest::addColumn<QString>("message");
    const auto row = [](const char* tag, const char* message) {
        QTest::newRow(tag) << QString::fromUtf8(message);
    };
    row("drive a number",
        "drive(): lines must be a command line or a list of them, not the number 42");
    row("drive nothing", "drive(): lines must be a command line or a list of them, not undefined");
    row("drive no lines",
        "drive(): lines must be a command line or a list of them, not an empty list");
    row("drive a number line", "drive(): line 2 must be a command line, not the number 7");
    row("item of null", "item(): root must be an Item, not null");
    row("item by number", "item(): name must be an objectName, not the number 5");
    row("named of undefined", "named(): root must be an Item, not undefined");
    row("tap half a point", "tap(): x and y must be numbers, not the number 5 and undefined");
    row("screen by number", "createScreen(): file must be a file name, not the number 42");
    row("screen in a string", "createScreen(): parent must be an Item, not the string 'root'");
    row("screen with a list",
        "createScreen(): properties must be an object of property values, not a list");
    row("waitFrame on no item", "waitFrame(): item must be an Item, not an object that is no Item");
    row("sent by string", "sent(): opcode must be a whole number from 0 up, not the string '1882'");
    row("sent by fraction", "sent(): opcode must be a whole number from 0 up, not the number 1.5");
    row("vehicleState with one", "vehicleState(): takes no arguments, got 1");
    row("clearRecords with one", "clearRecords(): takes no arguments, got 1");
    row("closePages with one", "closePages(): takes no arguments, got 1");
    row("colourAt of null", "colourAt(): item must be an Item, not null");
    row("colourAt by string",
        "colourAt(): x and y must be numbers, not the string 'a' and the number 0");
    row("colourAt in no window", "colourAt(): the item is in no window");
    row("quarters of no item",
        "coloursByQuarter(): item must be an Item, not an object that is no Item");
    row("quarters of nothing",
        "coloursByQuarter(): colours must be an object of names and colours, not an empty object");
    row("quarters of no colour", "coloursByQuarter(): colour 'r' must be a colour such as "
                                 "\"#rrggbb\", not the string '#ff00zz'");
}

// Each wrong call fails its row with the helper's message; a row that passed
// would be a helper that checks nothing. The file runs once, as a wrong test
// of an author's would.
void tst_QuicktestRunner::wrongHelperArguments() {
    QFETCH(QString, message);
    if (m_wrong.exitCode == -1 && m_wrong.out.isEmpty()) {
        QTemporaryDir screens;
        m_wrong = quicktest(
            {"-input", kFixtures + "/tst_wrong_arguments.qml", "--screens", screens.path()});
    }
    const QString all = m_wrong.out + m_wrong.errLines.join('\n');
    const QStringList failed = lines(m_wrong.out, "FAIL!");
    // Every row of the file fails, and each has its row here.
    QCOMPARE(m_wrong.exitCode, failed.size());
    QVERIFY2(m_wrong.out.contains(QStringLiteral("Totals: 2 passed, %1 failed").arg(failed.size())),
             qPrintable(all));
    QCOMPARE(failed.size(), 23);
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    QVERIFY2(failed.contains(failLine("WrongArguments::test_call(" + tag + ")", message)),
             qPrintable(failed.filter("(" + tag + ")").join('\n')));
}

QTEST_GUILESS_MAIN(tst_QuicktestRunner)
#include "tst_quicktest_runner.moc"
