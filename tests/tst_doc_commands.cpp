// The guides' shell blocks run as typed: each page's blocks in order, in a
// scratch folder laid out as the checkout (its folders linked, build/ the
// build under test), offscreen, with no display and a runtime folder of its
// own; the files the page shows (```qml file=...) written where it says
// before the blocks after them run; and its scenarios (```scn) played by the
// build's hmi-host on the virtual clock. Our programs are not on PATH in a build
// tree, so a bare `hmi-ctl` fails here as it does for a reader, even on a
// machine with the packages installed. And the rules that make a block pass or
// fail, on small made-up blocks.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "doc_blocks.h"
#include "doc_run.h"

namespace {

constexpr int kDeadlineMs = 60000;
constexpr int kUpMs = 3000; // how long a block that stays up must keep running

const char* const kOurPrograms[] = {"hmi-host", "hmi-ctl", "hmi-cov", "hmi-quicktest",
                                    "acctrl-capture-scn"};

bool writeFile(const QString& path, const QByteArray& data, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        return false;
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    return true;
}

} // namespace

class tst_DocCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void blocksRun_data();
    void blocksRun();
    void rulesCatchFaults_data();
    void rulesCatchFaults();

private:
    QString pageFolder(const QString& page);
    QString read(const QString& page) const;

    QString m_root;
    QStringList m_pages;
    QMap<QString, QVector<docblocks::Block>> m_blocks;
    QMap<QString, std::shared_ptr<QTemporaryDir>> m_folders;
    QSet<QString> m_written; // PAGE:LINE of the file blocks in place
    QTemporaryDir m_shadow;  // stands in for our programs on PATH
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
};

QString tst_DocCommands::read(const QString& page) const {
    QFile f(m_root + '/' + page);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void tst_DocCommands::initTestCase() {
    m_root = QStringLiteral(AC_SOURCE_DIR);
    m_pages = docblocks::guides(m_root);
    int budgetMs = 0;
    for (const QString& page : qAsConst(m_pages)) {
        m_blocks[page] = docblocks::blocks(read(page));
        for (const docblocks::Block& b : qAsConst(m_blocks[page]))
            if (b.runs() || b.plays())
                budgetMs += kDeadlineMs + (b.staysUp() ? kUpMs : 0);
    }
    // Every block must be able to fail at its own deadline before CTest's.
    QVERIFY2(budgetMs + 60000 < AC_DOCS_TIMEOUT * 1000,
             qPrintable(QStringLiteral("the runnable blocks may take %1 s, more than the "
                                       "test's TIMEOUT of %2 s allows: raise it in "
                                       "tests/docs.cmake")
                            .arg(budgetMs / 1000)
                            .arg(AC_DOCS_TIMEOUT)));

    QVERIFY(m_shadow.isValid() && m_runtime.isValid());
    for (const char* name : kOurPrograms)
        QVERIFY(writeFile(m_shadow.filePath(name),
                          QStringLiteral("#!/bin/sh\necho \"%1 is not on PATH in a build tree: "
                                         "the guide must name build/bin/%1\" >&2\nexit 127\n")
                              .arg(name)
                              .toUtf8(),
                          true));
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.remove(QStringLiteral("DISPLAY"));
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // The Python package is the checkout's: no bytecode written into it.
    m_env.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    m_env.insert(QStringLiteral("PATH"), m_shadow.path() + ':' + m_env.value("PATH"));
}

// The page's scratch folder: the checkout's entries linked, build/ the build.
QString tst_DocCommands::pageFolder(const QString& page) {
    auto& dir = m_folders[page];
    if (dir)
        return dir->path();
    dir = std::make_shared<QTemporaryDir>();
    const QDir source(m_root);
    for (const QString& e :
         source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (e.startsWith(QLatin1String("build")) || e == QLatin1String(".git"))
            continue;
        QFile::link(source.filePath(e), dir->filePath(e));
    }
    QFile::link(QStringLiteral(AC_BUILD_DIR), dir->filePath(QStringLiteral("build")));
    return dir->path();
}

void tst_DocCommands::blocksRun_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("index");
    for (const QString& page : qAsConst(m_pages)) {
        const auto& blocks = m_blocks[page];
        for (int i = 0; i < blocks.size(); ++i)
            if (blocks[i].runs() || blocks[i].plays())
                QTest::newRow(qPrintable(page + ':' + QString::number(blocks[i].line)))
                    << page << i;
    }
}

void tst_DocCommands::blocksRun() {
    QFETCH(QString, page);
    QFETCH(int, index);
    const QString folder = pageFolder(page);
    QVERIFY2(!folder.isEmpty(), "no scratch folder");
    const auto& blocks = m_blocks[page];
    // The files the page showed up to here, as a reader has saved them.
    for (int i = 0; i < index; ++i) {
        const docblocks::Block& b = blocks[i];
        const QString key = page + ':' + QString::number(b.line);
        if (b.file.isEmpty() || m_written.contains(key))
            continue;
        QVERIFY2(writeFile(folder + '/' + b.file, (b.text + '\n').toUtf8()), qPrintable(key));
        m_written.insert(key);
    }
    docblocks::Block b = blocks[index];
    const QString where = page + ':' + QString::number(b.line);
    if (b.plays()) {
        const QString file = QFileInfo(page).fileName() + '-' + QString::number(b.line) + ".scn";
        QVERIFY2(writeFile(folder + '/' + file, (b.text + '\n').toUtf8()), qPrintable(where));
        b = docblocks::playing(b, file);
    }
    docrun::Limits limits;
    limits.deadlineMs = kDeadlineMs;
    limits.upMs = b.staysUp() ? kUpMs : 0;
    const QString problem = docrun::run(where, docblocks::script(page, b), folder, m_env, limits);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + "\nthe block:\n" + blocks[index].text));
}

// Made-up blocks: what fails and how the failure is named.
void tst_DocCommands::rulesCatchFaults_data() {
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QString>("problem"); // empty: the block passes
    QTest::newRow("passes") << "```sh\ntrue\necho hi   # a comment\n```" << 10000 << "";
    QTest::newRow("a failing line is named") << "\n```sh\ntrue\nfalse\ntrue\n```" << 10000
                                             << "page.md:4: the command ended with exit code 1";
    QTest::newRow("a continued line by its first")
        << "```sh\ntrue\nfalse \\\n    --more\n```" << 10000
        << "page.md:3: the command ended with exit code 1";
    QTest::newRow("a pipe fails with any part")
        << "```sh\nfalse | cat\n```" << 10000 << "page.md:2: the command ended with exit code 1";
    QTest::newRow("the background's exit code counts")
        << "```sh\nsh -c 'exit 3' &   # sent off\ntrue\n```" << 10000
        << "page.md:2: the command sent to the background ended with exit code 3";
    QTest::newRow("the background is waited for")
        << "```sh\nsleep 30 &\n```" << 1000 << "page.md:1: did not end within 1 s";
    QTest::newRow("our programs by bare name")
        << "```sh\nhmi-ctl hmi quit\n```" << 10000
        << "hmi-ctl is not on PATH in a build tree: the guide must name build/bin/hmi-ctl";
    QTest::newRow("stays up and ends well on SIGTERM")
        << "```sh stays-up\nbash -c 'trap \"exit 0\" TERM; sleep 30 & wait'\n```" << 10000 << "";
    QTest::newRow("stays up, killed by SIGTERM")
        << "```sh stays-up\nsleep 30\n```" << 10000
        << "page.md:2: the command ended with exit code 143";
    QTest::newRow("marked stays-up, but ends")
        << "```sh stays-up\ntrue\n```" << 10000 << "page.md:1: marked stays-up, but ended after";
}

void tst_DocCommands::rulesCatchFaults() {
    QFETCH(QString, markdown);
    QFETCH(int, deadlineMs);
    QFETCH(QString, problem);
    const QVector<docblocks::Block> blocks = docblocks::blocks(markdown);
    QCOMPARE(blocks.size(), 1);
    QVERIFY2(docblocks::problems("page.md", blocks).isEmpty(),
             qPrintable(docblocks::problems("page.md", blocks).join('\n')));
    QTemporaryDir dir;
    docrun::Limits limits;
    limits.deadlineMs = deadlineMs;
    limits.upMs = blocks[0].staysUp() ? 500 : 0;
    const QString where = "page.md:" + QString::number(blocks[0].line);
    const QString got =
        docrun::run(where, docblocks::script("page.md", blocks[0]), dir.path(), m_env, limits);
    if (problem.isEmpty())
        QVERIFY2(got.isEmpty(), qPrintable(got));
    else
        QVERIFY2(got.contains(problem), qPrintable("no '" + problem + "' in:\n" + got));
}

QTEST_GUILESS_MAIN(tst_DocCommands)
#include "tst_doc_commands.moc"
