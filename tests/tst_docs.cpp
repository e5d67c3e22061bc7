// The README and the pages of docs/ against the tree: links and anchors resolve,
// scripts, paths and build targets exist, hmi-host and hmi-ctl take the options
// the pages give them and the pages name every option the programs take, the
// tables of exit codes list the codes the programs end with, every fenced
// block of them and of the folders' READMEs says what it is (docs_commands
// runs those that run); and the checks themselves against doctored copies of
// the pages.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "base/exit_codes.h"
#include "doc_blocks.h"
#include "doc_check.h"

namespace {

// The programs' exit codes and the page whose table lists them.
struct ExitTable {
    // Also the program's name as the problem messages give it, as in "hmi-host never exits with
    // 33".
    const char* program;
    // Relative to the source tree with forward slashes, since exitCodeProblems compares it as text
    // with the page names built in initTestCase.
    const char* page;
    QVector<int> codes;
};

// The codes are copied from the arrays in base/exit_codes.h, so a code added there or taken away
// changes what the page's table must list without an edit here.
QVector<ExitTable> exitTables() {
    return {{"hmi-host", "docs/hmi-host.md",
             QVector<int>(std::begin(host::kHostExitCodes), std::end(host::kHostExitCodes))},
            {"hmi-ctl", "docs/scenarios.md",
             QVector<int>(std::begin(host::kCtlExitCodes), std::end(host::kCtlExitCodes))}};
}

// A page that no entry names gives an empty list, so this may be called for any page, as
// checksCatchDoctoredPages does with README.md.
QStringList exitCodeProblems(const QString& page, const QString& markdown) {
    QStringList problems;
    for (const ExitTable& t : exitTables())
        if (page == QLatin1String(t.page))
            problems << doccheck::checkExitCodes(page, markdown, t.program, t.codes);
    return problems;
}

} // namespace

// Qt Test runs initTestCase first, then the other private slots, each once for every row its _data
// slot adds. The page lists must therefore be filled in initTestCase, because the _data slots
// build their rows from them.
class tst_Docs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test finds the rows of a test by the name of its slot plus _data, so each test that goes
    // over the pages needs a slot of its own, even though all three only forward to pages().
    void linksResolve_data() { pages(); }
    void linksResolve();
    void pathsExist_data() { pages(); }
    void pathsExist();
    void optionsExist_data() { pages(); }
    void optionsExist();
    void optionsDocumented_data();
    void optionsDocumented();
    void exitCodesDocumented_data();
    void exitCodesDocumented();
    void blocksMarked_data();
    void blocksMarked();
    void checksCatchDoctoredPages_data();
    void checksCatchDoctoredPages();

private:
    // Kept out of the slots, because Qt Test would run a private slot without parameters as a
    // test.
    void pages();
    QString read(const QString& page) const;
    void loadOptions();

    // The root and the targets are set in initTestCase; the options stay empty until a test calls
    // loadOptions.
    doccheck::Tree m_tree;
    QStringList m_pages;  // relative to the source tree
    QStringList m_guides; // those and the folders' READMEs
};

void tst_Docs::initTestCase() {
    m_tree.root = QStringLiteral(AC_SOURCE_DIR);
    m_tree.targets = doccheck::cmakeTargets(m_tree.root);
    m_pages << QStringLiteral("README.md");
    // Only the files directly in docs/ are taken; entryList does not go into subfolders.
    for (const QString& f : QDir(m_tree.root + "/docs").entryList({"*.md"}, QDir::Files))
        m_pages << "docs/" + f;
    m_guides = docblocks::guides(m_tree.root);
}

// Shared by the three _data slots above; the page is also the row's tag, so a failure names it.
void tst_Docs::pages() {
    QTest::addColumn<QString>("page");
    for (const QString& p : qAsConst(m_pages))
        QTest::newRow(qPrintable(p)) << p;
}

// A page that cannot be opened gives a null string, which the checks get as an empty page. In
// checksCatchDoctoredPages such a page fails at once, as it cannot contain the text to replace.
QString tst_Docs::read(const QString& page) const {
    QFile f(m_tree.root + '/' + page);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The options as the programs themselves list them.
void tst_Docs::loadOptions() {
#ifdef AC_HMI_HOST
    // The first caller fills the map and later calls return here, so the programs are not started
    // again for each row.
    if (!m_tree.options.isEmpty())
        return;
    // The keys are the names the guides use for the programs and the values are the executables to
    // start. optionsDocumented looks the options up by the same keys.
    const QMap<QString, QString> programs = {{"hmi-host", AC_HMI_HOST},
                                             {"hmi-ctl", AC_HMI_CTL},
                                             {"hmi-cov", AC_HMI_COV},
                                             {"acctrl-capture-scn", AC_CAPTURE_TOOL}};
    for (auto it = programs.begin(); it != programs.end(); ++it) {
        QProcess p;
        p.start(it.value(), {"--help"});
        QVERIFY2(p.waitForFinished(30000), qPrintable(it.value()));
        QCOMPARE(p.exitCode(), 0);
        m_tree.options[it.key()] =
            doccheck::helpOptions(QString::fromUtf8(p.readAllStandardOutput()));
        // A program lists --help in its own help, so its absence means the output was not
        // understood. Without this an empty list would let optionsDocumented pass with nothing to
        // look for.
        QVERIFY2(m_tree.options[it.key()].contains("--help"), qPrintable(it.key()));
    }
#ifdef AC_PYTEST_PYTHON
    // pytest with the acctrl plug-in: its own options, and the plug-in's group.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This replaces an inherited PYTHONPATH rather than adding to it, so modules are looked up in
    // AC_PYTEST_PATH and not in the caller's folders.
    env.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(AC_PYTEST_PATH));
    env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    // Turning off pytest's cache provider keeps it from leaving a cache folder in the working
    // directory.
    p.start(QStringLiteral(AC_PYTEST_PYTHON), {"-m", "pytest", "-p", "no:cacheprovider", "--help"});
    QVERIFY2(p.waitForFinished(30000), "pytest --help");
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    // pytest reports usage and import errors on standard error, so both streams go into the
    // message.
    QVERIFY2(p.exitCode() == 0, qPrintable(help + p.readAllStandardError()));
    m_tree.options[QStringLiteral("pytest")] = doccheck::helpOptions(help);
    // A second entry with the plug-in's group alone: docs/python.md has to name these options, not
    // the whole of pytest's own list.
    m_tree.options[QStringLiteral("pytest plug-in")] =
        doccheck::helpOptions(doccheck::helpSection(help, QStringLiteral("hmi-host (acctrl):")));
    // The group is found by its heading, so a changed heading shows up here and not as a group
    // with no options.
    QVERIFY2(m_tree.options[QStringLiteral("pytest plug-in")].contains("--acctrl-host"),
             qPrintable(help));
#endif
#else
    QSKIP("hmi-host and hmi-ctl are not built here");
#endif
}

void tst_Docs::linksResolve() {
    QFETCH(QString, page);
    const QStringList problems = doccheck::checkLinks(page, read(page), m_tree.root);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void tst_Docs::pathsExist() {
    QFETCH(QString, page);
    const QStringList problems = doccheck::checkPaths(page, read(page), m_tree);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

void tst_Docs::optionsExist() {
    QFETCH(QString, page);
    // Must come before checkOptions, which gets the programs' options through m_tree.
    loadOptions();
    const QStringList problems = doccheck::checkOptions(page, read(page), m_tree);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Each row pairs a program with the one page that must name all its options; naming them on
// another page does not count. The program must be a key that loadOptions fills, since an unknown
// key yields no options and nothing would be found missing.
void tst_Docs::optionsDocumented_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("page");
    QTest::newRow("hmi-host") << "hmi-host"
                              << "docs/hmi-host.md";
    QTest::newRow("hmi-ctl") << "hmi-ctl"
                             << "docs/scenarios.md";
    QTest::newRow("hmi-cov") << "hmi-cov"
                             << "docs/scenarios.md";
    QTest::newRow("acctrl-capture-scn") << "acctrl-capture-scn"
                                        << "docs/scenarios.md";
#ifdef AC_PYTEST_PYTHON
    QTest::newRow("pytest plug-in") << "pytest plug-in"
                                    << "docs/python.md";
#endif
}

void tst_Docs::optionsDocumented() {
    QFETCH(QString, program);
    QFETCH(QString, page);
    loadOptions();
    QSet<QString> named;
    // Cuts a word from the page down to the bare option: "[--timeout=S]" becomes "[--timeout" at
    // the equals sign and then "--timeout" without the bracket. The programs' help is compared in
    // that bare form.
    for (const doccheck::CodeWord& w : doccheck::codeWords(read(page)))
        named.insert(w.word.section('=', 0, 0).remove('[').remove(']'));
    QStringList missing;
    for (const QString& o : m_tree.options.value(program))
        if (!named.contains(o))
            missing << o;
    // Sorted so that the message reads the same from run to run, whatever order the options are
    // held in.
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(page + " does not name " + missing.join(' ')));
}

// The manual's tables of exit codes against base/exit_codes.h, which the
// programs end with.
void tst_Docs::exitCodesDocumented_data() {
    QTest::addColumn<QString>("page");
    for (const ExitTable& t : exitTables())
        QTest::newRow(t.program) << QString::fromLatin1(t.page);
}

void tst_Docs::exitCodesDocumented() {
    QFETCH(QString, page);
    const QStringList problems = exitCodeProblems(page, read(page));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Goes over m_guides and not m_pages, so the folders' READMEs are held to the rules for blocks as
// well.
void tst_Docs::blocksMarked_data() {
    QTest::addColumn<QString>("page");
    for (const QString& p : qAsConst(m_guides))
        QTest::newRow(qPrintable(p)) << p;
}

void tst_Docs::blocksMarked() {
    QFETCH(QString, page);
    const QStringList problems = docblocks::problems(page, docblocks::blocks(read(page)));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Each row changes one real page the way a stale page would be wrong; the
// checks must name what the change broke.
void tst_Docs::checksCatchDoctoredPages_data() {
    // The text in "from" must stand in the page as it is now, and "problem" is a part of the
    // message expected once it has become "to". Rewording a page at one of these places means
    // changing its row too.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("problem");
    QTest::newRow("file") << "README.md"
                          << "(docs/scenarios.md)"
                          << "(docs/scenario.md)"
                          << "no file docs/scenario.md";
    QTest::newRow("anchor") << "README.md"
                            << "integrating.md#building-against-the-installed-plug-in"
                            << "integrating.md#building-against-the-plug-in"
                            << "no anchor docs/integrating.md#building-against-the-plug-in";
    // A link with only a fragment is looked up in the page itself, here among README.md's own
    // headings.
    QTest::newRow("own anchor") << "README.md"
                                << "(docs/development.md#building-by-hand)"
                                << "(#quick-begin)"
                                << "no anchor #quick-begin";
    QTest::newRow("script") << "README.md"
                            << "scripts/run-demo.sh"
                            << "scripts/run-demos.sh"
                            << "no script scripts/run-demos.sh";
    QTest::newRow("path") << "docs/hmi-host.md"
                          << "`host/scenarios/tour.scn`"
                          << "`host/scenarios/tours.scn`"
                          << "no path host/scenarios/tours.scn";
    QTest::newRow("target") << "docs/development.md"
                            << "--target update-goldens"
                            << "--target update-golden"
                            << "no target update-golden";
    QTest::newRow("host option") << "docs/scenarios.md"
                                 << "--control hmi"
                                 << "--controls hmi"
                                 << "hmi-host takes no --controls";
    QTest::newRow("ctl option") << "docs/scenarios.md"
                                << "[--timeout S]"
                                << "[--time S]"
                                << "hmi-ctl takes no --time";
    QTest::newRow("named option") << "docs/hmi-host.md"
                                  << "`--junit FILE`"
                                  << "`--junit-xml FILE`"
                                  << "no program takes --junit-xml";
    // Changing 3 to 33 adds a code the program does not end with; the next row looks at the
    // opposite case, a code of the program left without a row.
    QTest::newRow("exit code") << "docs/hmi-host.md"
                               << "| 3 | the plug-in did not start"
                               << "| 33 | the plug-in did not start"
                               << "hmi-host never exits with 33";
    QTest::newRow("exit code row") << "docs/scenarios.md"
                                   << "| 65 | a line of the input"
                                   << "| 67 | a line of the input"
                                   << "no row for hmi-ctl's exit code 65";
    // The expected message holds the line of the block's opening fence, so lines added or removed
    // above it in README.md change the number needed here.
    QTest::newRow("block unmarked") << "README.md"
                                    << "```sh builds\nscripts/run-demo.sh"
                                    << "```\nscripts/run-demo.sh"
                                    << "README.md:21: a block without an info string";
    QTest::newRow("block's mark misspelt") << "docs/development.md"
                                           << "```sh builds\ncmake -S"
                                           << "```sh build\ncmake -S"
                                           << "unknown mark 'build' of a shell block";
    QTest::newRow("block's language unknown") << "docs/scenarios.md"
                                              << "```console\n$ build/bin/hmi-host"
                                              << "```shell\n$ build/bin/hmi-host"
                                              << "unknown language 'shell'";
    QTest::newRow("two reasons") << "docs/integrating.md"
                                 << "```sh car\ncmake -S"
                                 << "```sh car builds\ncmake -S"
                                 << "one mark at most, not car builds";
    QTest::newRow("a scenario marked") << "docs/scenarios.md"
                                       << "```scn\n# <time>"
                                       << "```scn builds\n# <time>"
                                       << "a scenario takes no marks, not builds";
    QTest::newRow("a file outside") << "docs/python.md"
                                    << "file=test_climate.py"
                                    << "file=../test_climate.py"
                                    << "file= needs a path inside the page's folder";
}

void tst_Docs::checksCatchDoctoredPages() {
    QFETCH(QString, page);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, problem);
    QString text = read(page);
    // Without this a reworded page would fail further down as if the check had missed the fault,
    // when in truth nothing had been replaced.
    QVERIFY2(text.contains(from), qPrintable(page + " no longer has " + from));
    // Only the first occurrence changes; later ones stay as the page has them.
    text.replace(text.indexOf(from), from.size(), to);

    // Options as the pages give them, so that this runs where the programs are not built.
    doccheck::Tree tree = m_tree;
    // Set on the copy, so m_tree keeps the options loadOptions read, or stays empty for it to
    // fill.
    tree.options = {{"hmi-host", {"--help", "--control", "--junit", "--trace", "--scenario"}},
                    {"hmi-ctl", {"--help", "--file", "--timeout"}}};
    // All the checks run on every row, whichever one it is meant for. The short option lists above
    // may bring up other problems as well; they do not fail the row, which only asks that the
    // expected one is among them.
    const QStringList problems =
        doccheck::checkLinks(page, text, tree.root) + doccheck::checkPaths(page, text, tree) +
        doccheck::checkOptions(page, text, tree) + exitCodeProblems(page, text) +
        docblocks::problems(page, docblocks::blocks(text));
    const QStringList hits = problems.filter(problem);
    QVERIFY2(!hits.isEmpty(), qPrintable("no '" + problem + "' in:\n" + problems.join('\n')));
}

// Runs with a QCoreApplication and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Docs)
#include "tst_docs.moc"
