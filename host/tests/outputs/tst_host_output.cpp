// The session's files, whole or not at all: a commit that fails is reported,
// and a target the host cannot write is named plainly.

#include <QTemporaryDir>
#include <QtTest>

#include "outputs/output.h"

class tst_HostOutput : public QObject {
    Q_OBJECT
private slots:
    void commit_data();
    void commit();
    void refused_data();
    void refused();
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
    // The file is already open and written at this point, so closeOutput() is the only step left
    // that can fail.
    if (folderMeanwhile) {
        // A folder that is not empty cannot be renamed over.
        QVERIFY(QDir().mkpath(path + "/inside"));
    }
    // One flag settles three things: the result, whether a reason is given, and whether a regular
    // file stands at the path. The steps before must have left why empty for this to hold.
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
    // The message names the folder, so DIR is replaced in the expected text as well as in the
    // path.
    path.replace("DIR", dir.path());
    why.replace("DIR", dir.path());
    QString got;
    QVERIFY(!host::canCreateOutput(path, &got));
    QCOMPARE(got, why);
    // Cleared so that the text checked next can only come from openOutput(), which must refuse in
    // the same words as canCreateOutput().
    got.clear();
    QVERIFY(host::openOutput(path, &got) == nullptr);
    QCOMPARE(got, why);
}

QTEST_APPLESS_MAIN(tst_HostOutput)
#include "tst_host_output.moc"
