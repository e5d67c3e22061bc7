// The session's files, whole or not at all: a commit that fails is reported,
// and a target the host cannot write is named plainly.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "base/output.h"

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
};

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
    const std::unique_ptr<QFileDevice> f = host::openOutput(path, &why);
    QVERIFY2(f != nullptr, qPrintable(why));
    QVERIFY2(host::writeAll(*f, "{}\n", &why), qPrintable(why));
    if (folderMeanwhile) {
        // A folder that is not empty cannot be renamed over.
        QVERIFY(QDir().mkpath(path + "/inside"));
    }
    QCOMPARE(host::closeOutput(*f, &why), saved);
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
    QVERIFY(host::openOutput(path, &got) == nullptr);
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

QTEST_APPLESS_MAIN(tst_HostOutput)
#include "tst_host_output.moc"
