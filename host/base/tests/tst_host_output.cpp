// The session's files, whole or not at all: a commit that fails is reported,
// and a target the host cannot write is named plainly.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "base/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_HostOutput : public QObject {
    Q_OBJECT
private slots:
    void commit_data();
    void commit();
    void refused_data();
    void refused();
    void plantedLink_data();
    void plantedLink();
    void nothingLeftBeside_data();
    void nothingLeftBeside();
    void keepsMode();
    void throughLink_data();
    void throughLink();
    void journal();
    void ownStreamAddedTo();
    void plantedFolderLink();
};

namespace {
QString hostrunWrite(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush() ? path
                                                                                     : QString();
}
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}
} // namespace

void tst_HostOutput::commit_data() {
    QTest::addColumn<bool>("folderMeanwhile"); // the target turns into a folder before the commit
    QTest::addColumn<bool>("saved");
    QTest::newRow("written") << false << true;
    QTest::newRow("commit fails") << true << false;
}

void tst_HostOutput::commit() {
    QFETCH(bool, folderMeanwhile);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    QString why;
    const std::unique_ptr<host::OutputFile> f =
        host::OutputFile::open(path, host::OutputFile::Kind::Whole, &why);
    QVERIFY2(f != nullptr, qPrintable(why));
    QVERIFY2(f->write("{}\n", &why), qPrintable(why));
    if (folderMeanwhile) {
        // A folder that is not empty cannot be renamed over.
        QVERIFY(QDir().mkpath(path + "/inside"));
    }
    QCOMPARE(f->commit(&why), saved);
    QCOMPARE(why.isEmpty(), saved);
    QCOMPARE(QFileInfo(path).isFile(), saved);
    if (saved) {
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("{}\n"));
    }
}

void tst_HostOutput::refused_data() {
    QTest::addColumn<QString>("path"); // DIR is a fresh folder
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder") << "DIR"
                              << "it is a folder";
    QTest::newRow("in a missing folder") << "DIR/gone/state.json"
                                         << "no folder DIR/gone";
}

void tst_HostOutput::refused() {
    QFETCH(QString, path);
    QFETCH(QString, why);
    QTemporaryDir dir;
    path.replace("DIR", dir.path());
    why.replace("DIR", dir.path());
    QString got;
    QVERIFY(!host::canCreateOutput(path, &got));
    QCOMPARE(got, why);
    got.clear();
    QVERIFY(host::OutputFile::open(path, host::OutputFile::Kind::Whole, &got) == nullptr);
    QCOMPARE(got, why);
}

void tst_HostOutput::plantedLink_data() {
    QTest::addColumn<bool>("othersLink");   // the link belongs to another user
    QTest::addColumn<int>("folderMode");    // of the folder the link is in
    QTest::addColumn<bool>("othersFolder"); // that folder is the link owner's
    QTest::addColumn<bool>("followed");
    QTest::newRow("another's link in a shared sticky folder") << true << 01777 << false << false;
    QTest::newRow("own link in a shared sticky folder") << false << 01777 << false << true;
    QTest::newRow("another's link in a private folder") << true << 0755 << false << true;
    QTest::newRow("another's link in a shared folder without the sticky bit")
        << true << 0777 << false << true;
    QTest::newRow("the folder owner's link in their sticky folder")
        << true << 01777 << true << true;
}

void tst_HostOutput::plantedLink() {
    QFETCH(bool, othersLink);
    QFETCH(int, folderMode);
    QFETCH(bool, othersFolder);
    QFETCH(bool, followed);
    if ((othersLink || othersFolder) && ::geteuid() != 0)
        QSKIP("giving a link to another user takes root");
    const uid_t other = 65534; // nobody
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    const QString victim = dir.filePath("victim");
    const QString link = shared + "/state.json";
    QVERIFY(QDir().mkdir(shared) && ::chmod(QFile::encodeName(shared), folderMode) == 0);
    QVERIFY(!othersFolder || ::chown(QFile::encodeName(shared), other, other) == 0);
    QString why;
    QVERIFY(host::saveWhole(victim, "theirs", &why));
    QVERIFY(QFile::link(victim, link));
    QVERIFY(!othersLink || ::lchown(QFile::encodeName(link), other, other) == 0);

    QCOMPARE(host::saveWhole(link, "ours", &why), followed);
    QFile f(victim);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(followed ? "ours" : "theirs"));
    if (!followed)
        QCOMPARE(why, QStringLiteral("it is a symbolic link of another user's in a shared folder"));
}

void tst_HostOutput::nothingLeftBeside_data() {
    QTest::addColumn<bool>("commits");
    QTest::newRow("committed") << true;
    QTest::newRow("discarded") << false;
}

// The temporary file goes either way; only the target is left in the folder.
void tst_HostOutput::nothingLeftBeside() {
    QFETCH(bool, commits);
    QTemporaryDir dir;
    QString why;
    {
        const auto f =
            host::OutputFile::open(dir.filePath("out.xml"), host::OutputFile::Kind::Whole, &why);
        QVERIFY2(f != nullptr, qPrintable(why));
        QVERIFY(!f->direct());
        QVERIFY(f->write("<x/>", &why));
        QCOMPARE(entries(dir.path()).size(), 1); // the hidden temporary file
        QVERIFY(!entries(dir.path()).contains("out.xml"));
        if (commits)
            QVERIFY2(f->commit(&why), qPrintable(why));
    }
    QCOMPARE(entries(dir.path()), commits ? QStringList{"out.xml"} : QStringList{});
    QVERIFY(host::canCreateOutput(dir.filePath("more.xml"), &why));
    QCOMPARE(entries(dir.path()), commits ? QStringList{"out.xml"} : QStringList{});
}

// A file written again keeps who may read it, as a new one follows the umask.
void tst_HostOutput::keepsMode() {
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    QString why;
    QVERIFY(host::saveWhole(path, "1", &why));
    QVERIFY(::chmod(QFile::encodeName(path), 0600) == 0);
    QVERIFY(host::saveWhole(path, "2", &why));
    struct stat st = {};
    QVERIFY(::stat(QFile::encodeName(path), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(contents(path), QByteArray("2"));
}

void tst_HostOutput::throughLink_data() {
    QTest::addColumn<QString>("leadsTo"); // DIR is a fresh folder
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("there"); // what it then holds
    QTest::addColumn<int>("entries");      // in DIR afterwards, the link included
    QTest::newRow("a longer file") << "DIR/target" << true << QByteArray("new") << 2;
    QTest::newRow("nothing yet") << "DIR/missing" << true << QByteArray("new") << 2;
    QTest::newRow("a device") << "/dev/null" << true << QByteArray() << 1;
    QTest::newRow("a folder") << "DIR" << false << QByteArray() << 1;
}

// A link the rule lets through is followed by the kernel and written through
// as a shell's `>` would; the link itself stays.
void tst_HostOutput::throughLink() {
    QFETCH(QString, leadsTo);
    QFETCH(bool, written);
    QFETCH(QByteArray, there);
    QFETCH(int, entries);
    QTemporaryDir dir;
    leadsTo.replace("DIR", dir.path());
    const QString link = dir.filePath("out");
    if (leadsTo.endsWith("/target"))
        QVERIFY(!hostrunWrite(leadsTo, "old and longer").isEmpty());
    QVERIFY(QFile::link(leadsTo, link));
    QString why;
    QCOMPARE(host::saveWhole(link, "new", &why), written);
    QVERIFY(QFileInfo(link).isSymLink());
    if (!written)
        QCOMPARE(why, QStringLiteral("it is a folder"));
    else if (QFileInfo(leadsTo).isFile())
        QCOMPARE(contents(leadsTo), there);
    QCOMPARE(::entries(dir.path()).size(), entries);
}

// The recording's side file is named, left by a failed commit and put in place
// by a good one.
void tst_HostOutput::journal() {
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.scn");
    QVERIFY(!hostrunWrite(path + ".partial", "an earlier crash's lines").isEmpty());
    QString why;
    auto f = host::OutputFile::open(path, host::OutputFile::Kind::Journal, &why);
    QVERIFY2(f != nullptr, qPrintable(why));
    QCOMPARE(f->sidePath(), path + ".partial.1");
    QVERIFY(f->write("0 end\n", &why));
    QCOMPARE(contents(path + ".partial.1"), QByteArray("0 end\n")); // on disk at once
    QVERIFY(QDir().mkpath(path + "/inside"));
    QVERIFY(!f->commit(&why));
    QCOMPARE(why, QStringLiteral("it is a folder"));
    f.reset();
    QCOMPARE(contents(path + ".partial.1"), QByteArray("0 end\n"));
    QVERIFY(QDir(path).removeRecursively());
    f = host::OutputFile::open(path, host::OutputFile::Kind::Journal, &why);
    QVERIFY(f != nullptr && f->write("1 end\n", &why) && f->commit(&why));
    QCOMPARE(contents(path), QByteArray("1 end\n"));
    QVERIFY(!QFile::exists(path + ".partial.2"));
    // Dropped before its end, the side file goes.
    f = host::OutputFile::open(path, host::OutputFile::Kind::Journal, &why);
    QVERIFY(f != nullptr);
    const QString side = f->sidePath();
    QVERIFY(QFile::exists(side));
    f.reset();
    QVERIFY(!QFile::exists(side));
}

// Another user's link as the output's folder in a shared sticky folder is
// refused as one at its name is.
void tst_HostOutput::plantedFolderLink() {
    if (::geteuid() != 0)
        QSKIP("giving a link to another user takes root");
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    const QString theirs = dir.filePath("theirs");
    QVERIFY(QDir().mkdir(shared) && ::chmod(QFile::encodeName(shared), 01777) == 0);
    QVERIFY(QDir().mkdir(theirs));
    QVERIFY(QFile::link(theirs, shared + "/shots"));
    QString why;
    QVERIFY(host::saveWhole(shared + "/shots/a.png", "own link", &why));
    QVERIFY(::lchown(QFile::encodeName(shared + "/shots"), 65534, 65534) == 0);
    QVERIFY(!host::saveWhole(shared + "/shots/b.png", "planted", &why));
    QCOMPARE(why, QStringLiteral("its folder is a symbolic link of another user's in a shared "
                                 "folder"));
    QCOMPARE(entries(theirs), QStringList{"a.png"});
}

// A standard stream redirected to a file, named by /proc/self/fd/N (what
// /dev/stdout leads to), keeps what the stream wrote before.
void tst_HostOutput::ownStreamAddedTo() {
    QTemporaryDir dir;
    const QString file = dir.filePath("redirected");
    QVERIFY(!hostrunWrite(file, "earlier\n").isEmpty());
    const int saved = ::dup(0);
    const int fd = ::open(QFile::encodeName(file), O_RDWR | O_APPEND);
    QVERIFY(saved >= 0 && fd >= 0 && ::dup2(fd, 0) == 0);
    ::close(fd);
    QString why;
    const bool saved0 = host::saveWhole(QStringLiteral("/proc/self/fd/0"), "dump\n", &why);
    ::dup2(saved, 0);
    ::close(saved);
    QVERIFY2(saved0, qPrintable(why));
    QCOMPARE(contents(file), QByteArray("earlier\ndump\n"));
}

QTEST_APPLESS_MAIN(tst_HostOutput)
#include "tst_host_output.moc"
