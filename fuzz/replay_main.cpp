// Replays a fuzz target's committed inputs, its seed corpus and every input
// that once crashed it, as one test row per file. The target's own checks
// abort on a broken invariant; the sanitizers of the build report the rest.

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

class tst_FuzzReplay : public QObject {
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void tst_FuzzReplay::replay_data() {
    QTest::addColumn<QString>("path");
    int inputs = 0;
    for (const QString& dir : QStringLiteral(AC_FUZZ_INPUTS).split('|')) {
        const QDir d(dir);
        const QString kind = d.absolutePath().section('/', -2, -2); // corpus or regressions
        for (const QString& name : d.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(kind + "/" + name)) << d.filePath(name);
            ++inputs;
        }
    }
    QVERIFY2(inputs > 0, AC_FUZZ_INPUTS);
}

void tst_FuzzReplay::replay() {
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = f.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()));
}

QTEST_GUILESS_MAIN(tst_FuzzReplay)
#include "replay_main.moc"
