// The command table against what reads it: the reference page, the parser,
// the host's --help, the control socket's `help` and the panel's buttons.

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "command_reference.h"
#include "commands/command_table.h"
#include "commands/commands.h"
#include "commands/scenario.h"

namespace {

// A file that cannot be opened reads like an empty one. initTestCase() turns that into a failure
// for the page; in the QML scan such a file simply adds no rows.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A line of each command of the table, as a scenario would write it.
const QMap<QString, QString>& examples() {
    // Keyed by the command's name in the table. A command added to the table needs a line here
    // too: parserFollowsTable_data() looks each one up, and a missing key gives an empty line,
    // which fails the test. A key without a command in the table goes unnoticed.
    static const QMap<QString, QString> lines = {
        {"advance", "advance 1.5"},
        {"settle", "settle"},
        {"reverse", "reverse on"},
        {"camera", "camera lost"},
        {"pdc", "pdc rear fault"},
        {"sensor", "sensor rlm 40"},
        {"coding", "coding 3"},
        {"climate-unit", "climate-unit off"},
        {"climate", "climate drivertemp 44"},
        {"seat", "seat driverheat 2"},
        {"clamp", "clamp acc"},
        {"conn", "conn front fault"},
        {"bsw-sys", "bsw-sys -1"},
        {"avm-view", "avm-view 2"},
        {"linetool", "linetool 5"},
        {"notify", "notify 1882 1 2"},
        {"attach", "attach video fail"},
        {"video-notify", "video-notify 7 1"},
        {"clamp-notify", "clamp-notify off"},
        {"common-notify", "common-notify 52 1"},
        {"reply", "reply 1954 result 0 length 1 2"},
        {"replay", "replay"},
        {"read-fault", "read-fault 1954 error -5 2"},
        {"service", "service core detach"},
        {"call", "call headerTouchCheck 10 20"},
        {"set", "set iACStatus 2"},
        {"show", "show parking"},
        {"tap", "tap nav.parking"},
        {"press", "press display 10 20"},
        {"move", "move display 11 20"},
        {"release", "release display 12 20"},
        {"screenshot", "screenshot front display"},
        {"dump", "dump"},
        {"trace", "trace on"},
        {"end", "end"},
        {"quit", "quit"},
        {"expect", "expect iCVBSStatus 2 within 0.5"},
        {"ramp", "ramp sensor rlm 150 20 3.0"},
        {"help", "help"},
    };
    return lines;
}

// A command source that keeps what a command answers, line by line, so that the test can search it
// afterwards.
class Capture : public host::Source {
public:
    void output(const QString& line) override { lines << line; }
    void setTrace(bool) override {}
    QStringList lines;
};

} // namespace

// The page is read once and then only copied by the tests that alter it, so they can run in any
// order or alone. The doctored tests prove that the comparison notices differences; without them
// pageMatchesTable() would also pass with a comparison that reports nothing.
class tst_CommandTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageMatchesTable();
    void checkCatchesDoctoredPage_data();
    void checkCatchesDoctoredPage();
    void checkCatchesDoctoredTable_data();
    void checkCatchesDoctoredTable();
    void parserFollowsTable_data();
    void parserFollowsTable();
    void helpAnswersFromTable();
    void hostHelpListsCommands();
    void panelSendsKnownCommands_data();
    void panelSendsKnownCommands();

private:
    QString m_page;
};

void tst_CommandTable::initTestCase() {
    m_page = readText(QStringLiteral(HOST_COMMAND_PAGE));
    // When initTestCase() fails, Qt Test runs none of the tests, so a missing page shows up as its
    // path and not as a list of missing commands.
    QVERIFY2(!m_page.isEmpty(), HOST_COMMAND_PAGE);
}

void tst_CommandTable::pageMatchesTable() {
    const QStringList problems =
        commandref::mismatches(commandref::parse(m_page), host::commandTable());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Each row makes one edit to the page and names texts that must then be among the problems. The
// pattern is a regular expression inside a C++ string: six backslashes and a bar reach it as three
// and a bar, which match the page's escaped bar, a backslash followed by a bar.
void tst_CommandTable::checkCatchesDoctoredPage_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QStringList>("want");
    // One renamed row gives two problems: its new name is unknown to the table, and the old name
    // is never seen on the page.
    QTest::newRow("renamed command")
        << "`reverse on\\\\\\|off`"
        << "`reverso on\\|off`"
        << QStringList{"not in the table: reverso", "not on the page: reverse"};
    QTest::newRow("dropped argument") << "`sensor SENSOR CM\\\\\\|clear`"
                                      << "`sensor SENSOR`" << QStringList{"sensor: forms differ"};
    QTest::newRow("dropped form") << "`sensor SENSOR fault\\\\\\|ok`<br>"
                                  << "" << QStringList{"sensor: forms differ"};
    // The group keeps the first cell and its bar, and \1 puts them back, so only the yes of this
    // row turns into no.
    QTest::newRow("not recorded") << "(`show SCREEN` \\| )yes"
                                  << "\\1no" << QStringList{"show: recorded differs"};
    QTest::newRow("other help") << "Ends the scenario\\."
                                << "Ends the session." << QStringList{"end: help differs"};
    QTest::newRow("dropped value") << "\\\\\\|rrm\\\\\\|rr"
                                   << "\\|rrm" << QStringList{"sensor: help differs"};
}

void tst_CommandTable::checkCatchesDoctoredPage() {
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QStringList, want);
    const QRegularExpression re(pattern);
    QVERIFY(re.isValid());
    // Exactly one match: with none the page would stay intact, and with two another row would
    // change as well. A failure here means the page's wording moved away from the pattern.
    QCOMPARE(m_page.count(re), 1);
    QString doctored = m_page;
    doctored.replace(re, replacement);
    const QStringList problems =
        commandref::mismatches(commandref::parse(doctored), host::commandTable());
    // Each text only has to occur within some problem. Further problems are allowed, since one
    // edit can cause several.
    for (const QString& w : want)
        QVERIFY2(!problems.filter(w).isEmpty(), qPrintable(problems.join('\n')));
}

// The reverse of the page test: the page stays as it is, and one field of one command changes. The
// field column selects the branch in checkCatchesDoctoredTable().
void tst_CommandTable::checkCatchesDoctoredTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("want");
    QTest::newRow("renamed command") << "climate-unit"
                                     << "name"
                                     << "not in the table: climate-unit";
    QTest::newRow("dropped argument") << "screenshot"
                                      << "forms"
                                      << "screenshot: forms differ";
    QTest::newRow("recorded") << "tap"
                              << "recorded"
                              << "tap: recorded differs";
    QTest::newRow("other group") << "dump"
                                 << "kind"
                                 << "dump under 'Host commands'";
}

void tst_CommandTable::checkCatchesDoctoredTable() {
    QFETCH(QString, name);
    QFETCH(QString, field);
    QFETCH(QString, want);
    // A copy, so that the changes do not reach the table that the other tests read.
    std::vector<host::CommandSpec> table = host::commandTable();
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const host::CommandSpec& s) { return s.name == name; });
    QVERIFY(it != table.end());
    // With "climate-units" in the table, the page's climate-unit row no longer finds its command.
    // The forms branch cuts the first form down to its first word, so that screenshot loses its
    // arguments. Any other field name falls through to the change of kind.
    if (field == "name")
        it->name += QStringLiteral("s");
    else if (field == "forms")
        it->forms[0] = it->forms[0].section(' ', 0, 0);
    else if (field == "recorded")
        it->recorded = !it->recorded;
    else
        it->kind = host::Command::Control;
    const QStringList problems = commandref::mismatches(commandref::parse(m_page), table);
    QVERIFY2(!problems.filter(want).isEmpty(), qPrintable(problems.join('\n')));
}

void tst_CommandTable::parserFollowsTable_data() {
    QTest::addColumn<QString>("line");
    for (const host::CommandSpec& spec : host::commandTable())
        QTest::newRow(qPrintable(spec.name)) << examples().value(spec.name);
}

// Ties three things together for each command: its example line parses, the parsed command has the
// kind and recorded flag of its table entry, and it has a run function exactly when it does not
// take time.
void tst_CommandTable::parserFollowsTable() {
    QFETCH(QString, line);
    QVERIFY2(!line.isEmpty(), "the test has no example line of this command");
    host::Command c;
    QString error;
    // In upper case too: names are matched in any case.
    QVERIFY2(host::parseCommand(
                 host::splitWords(line.toUpper().section(' ', 0, 0) + ' ' + line.section(' ', 1)),
                 &c, &error),
             qPrintable(error));
    const host::CommandSpec* spec = host::findCommand(c.words[0]);
    QVERIFY(spec != nullptr);
    QCOMPARE(int(c.kind), int(spec->kind));
    QCOMPARE(c.recorded, spec->recorded);
    // Expectations, generators and commands that move the clock must come out of the parser
    // without a run function; all others must have one.
    const bool takesTime =
        c.kind == host::Command::Expect || c.kind == host::Command::Generator || c.movesClock;
    QCOMPARE(bool(c.run), !takesTime);
}

void tst_CommandTable::helpAnswersFromTable() {
    host::Command c;
    QString error;
    QVERIFY2(host::parseCommand({QStringLiteral("help")}, &c, &error), qPrintable(error));
    Capture answer;
    host::Context context;
    // The answer goes to the context's source, so it has to be set before the command runs.
    context.source = &answer;
    QVERIFY2(c.run(context, &error), qPrintable(error));
    // contains() compares whole lines, so the indent of two spaces is part of what is checked.
    for (const host::CommandSpec& spec : host::commandTable())
        for (const QString& usage : host::usages(spec))
            QVERIFY2(answer.lines.contains("  " + usage), qPrintable(usage));
    // A scenario file has no use for it.
    host::Scenario s;
    // The same word that parsed above is refused in a scenario, here at time 0, and the message
    // has to give the reason.
    QVERIFY(!host::parseScenario(QStringLiteral("0 help\n"), QStringLiteral("t.scn"), &s, &error));
    QVERIFY2(error.contains("only over the control socket"), qPrintable(error));
}

void tst_CommandTable::hostHelpListsCommands() {
    QProcess host;
    host.start(QStringLiteral(HMI_HOST), {QStringLiteral("--help")});
    // Also false when the program could not be started, so a wrong HMI_HOST path fails here and
    // not at the exit code.
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(host.readAllStandardOutput()).split('\n');
    for (const host::CommandSpec& spec : host::commandTable()) {
        for (const QString& usage : host::usages(spec))
            QVERIFY2(lines.contains("  " + usage), qPrintable(usage));
        // This is the short help, indented by six spaces, and not the fullHelp() that the
        // reference page carries.
        QVERIFY2(lines.contains("      " + spec.help), qPrintable(spec.help));
    }
}

void tst_CommandTable::panelSendsKnownCommands_data() {
    // Every command line a QML file of the host sends starts with a string
    // literal: cmd("pdc front " + option), vehicle.command("sensor " + ...).
    QTest::addColumn<QString>("name");
    // Captures up to the first space or closing quote: cmd("pdc front " + option) gives pdc. A
    // call whose argument does not start with a literal is not matched, and neither is one whose
    // literal starts on the next line, since the lines are searched one at a time.
    static const QRegularExpression kSent(QStringLiteral("\\b(?:cmd|command)\\(\"([^\" ]+)"));
    QDirIterator it(QStringLiteral(HOST_QML), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    bool fromPanel = false;
    while (it.hasNext()) {
        const QString path = it.next();
        const QStringList lines = readText(path).split('\n');
        for (int n = 0; n < lines.size(); ++n) {
            auto m = kSent.globalMatch(lines[n]);
            while (m.hasNext()) {
                const QString name = m.next().captured(1);
                fromPanel = fromPanel || path.endsWith(QLatin1String("VehiclePanel.qml"));
                // Named by file, line and command, so that a failing row leads straight to the
                // call in the QML.
                QTest::newRow(qPrintable(QStringLiteral("%1:%2 %3")
                                             .arg(QFileInfo(path).fileName())
                                             .arg(n + 1)
                                             .arg(name)))
                    << name;
            }
        }
    }
    // The panel sends through cmd(); a row of it shows the pattern still reads it.
    if (!fromPanel)
        QTest::newRow("VehiclePanel.qml") << QString();
}

void tst_CommandTable::panelSendsKnownCommands() {
    QFETCH(QString, name);
    // The empty name comes from the extra row added when the scan found nothing in the panel.
    QVERIFY2(!name.isEmpty(), "no command line found in VehiclePanel.qml");
    QVERIFY2(host::findCommand(name) != nullptr, qPrintable(name));
}

// No application object is created. The one test that needs another process waits for it with
// waitForFinished(), which needs no event loop.
QTEST_APPLESS_MAIN(tst_CommandTable)
#include "tst_command_table.moc"
