// The screens by picture: each screenshot of the shipped scenarios, the display
// part of it, against its golden image in golden/<scenario>/<name>.png, with a
// tolerant comparison (golden_compare.h). On a mismatch the actual image and a
// diff land in GOLDEN_OUT/<scenario>/. With AC_UPDATE_GOLDENS=1 the run writes
// the goldens instead: cmake --build build --target update-goldens.

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "golden_compare.h"

namespace {
// Where the display sits in the 1280 x 800 window, shown pixel for pixel.
const QRect kDisplay(0, 0, 800, 480);
} // namespace

class tst_HostGolden : public QObject {
    Q_OBJECT
private slots:
    void screens_data();
    void screens();
    void formattedScreens_data();
    void formattedScreens();
    void virtualScreens_data();
    void virtualScreens();

private:
    void play(const QString& scenario, const QStringList& arguments, bool update);
};

void tst_HostGolden::screens_data() {
    QTest::addColumn<QString>("scenario");
    for (const char* s : {"tour", "climate-session", "parking-approach", "reverse-camera"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void tst_HostGolden::screens() {
    QFETCH(QString, scenario);
    play(scenario, {}, qEnvironmentVariableIntValue("AC_UPDATE_GOLDENS") == 1);
}

// The same pictures on the virtual clock; the goldens are written from the real one.
void tst_HostGolden::virtualScreens_data() {
    screens_data();
}

void tst_HostGolden::virtualScreens() {
    QFETCH(QString, scenario);
    play(scenario, {"--virtual-time"}, false);
}

// The built-in screens exported and run through qmlformat must draw the same:
// a formatter that changes what a screen means (a function moved out of the
// scope it reads) must not find one to break.
void tst_HostGolden::formattedScreens_data() {
    screens_data();
}

void tst_HostGolden::formattedScreens() {
#ifndef QMLFORMAT
    QSKIP("built without qmlformat");
#else
    QFETCH(QString, scenario);
    QTemporaryDir dir;
    const QString screens = dir.filePath(QStringLiteral("screens"));
    QProcess exporter;
    exporter.start(QStringLiteral(HMI_HOST), {"--export-qml", screens});
    QVERIFY(exporter.waitForFinished(60000));
    QVERIFY2(exporter.exitStatus() == QProcess::NormalExit && exporter.exitCode() == 0,
             exporter.readAllStandardError().constData());
    QDirIterator files(screens, {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int formatted = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        QProcess format;
        format.start(QStringLiteral(QMLFORMAT), {"-i", file});
        QVERIFY(format.waitForFinished(60000));
        QVERIFY2(format.exitStatus() == QProcess::NormalExit && format.exitCode() == 0,
                 qPrintable(file + ": " + format.readAllStandardError()));
        ++formatted;
    }
    QVERIFY2(formatted > 0, "the export wrote no QML file");
    play(scenario, {"--qml", screens}, false);
#endif
}

// Plays scenario in hmi-host with more arguments and compares (or, with
// update, writes) the display part of every screenshot with its golden image.
void tst_HostGolden::play(const QString& scenario, const QStringList& arguments, bool update) {
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral(HMI_HOST), QStringList{"--offscreen", "--scenario",
                                                  QStringLiteral(SCENARIOS "/%1.scn").arg(scenario),
                                                  "--screenshot-dir", dir.path()} +
                                          arguments);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray errors = p.readAllStandardError();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, errors.constData());
    // A screen that fails at run time (a ReferenceError in a handler) draws
    // less, which a tolerant comparison might not see.
    QVERIFY2(!errors.contains("Error:"), errors.constData());
    QStringList shots;
    const QRegularExpression line(QStringLiteral("^screenshot (.+)\\.png$"));
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            shots << QFileInfo(m.captured(1)).fileName();
    }
    QVERIFY2(!shots.isEmpty(), "the scenario took no screenshot");

    const QDir golden(QStringLiteral(GOLDEN_DIR "/%1").arg(scenario));
    // Apart for each clock: both may run at once.
    const bool virtualTime = arguments.contains(QStringLiteral("--virtual-time"));
    const QDir out(QStringLiteral(GOLDEN_OUT "/%1%2").arg(scenario, virtualTime ? "-virtual" : ""));
    QDir(out.path()).removeRecursively(); // no image of an earlier run left to mislead
    QStringList failures;
    for (const QString& name : shots) {
        const QImage window(dir.filePath(name + ".png"));
        QCOMPARE(window.size(), QSize(1280, 800));
        const QImage actual = window.copy(kDisplay);
        const QString goldenPath = golden.filePath(name + ".png");
        if (update) {
            QVERIFY(QDir().mkpath(golden.path()));
            QVERIFY2(actual.save(goldenPath, "PNG"), qPrintable(goldenPath));
            qInfo("wrote %s", qPrintable(goldenPath));
            continue;
        }
        const golden::Result r = golden::compare(actual, QImage(goldenPath));
        qInfo("%s: %s", qPrintable(name), qPrintable(r.message));
        if (r.match)
            continue;
        QDir().mkpath(out.path());
        const QString actualPath = out.filePath(name + ".actual.png");
        const QString diffPath = out.filePath(name + ".diff.png");
        actual.save(actualPath, "PNG");
        if (!r.diff.isNull())
            r.diff.save(diffPath, "PNG");
        failures << QStringLiteral("%1: %2\n  golden %3\n  actual %4\n  diff   %5")
                        .arg(name, r.message, goldenPath, actualPath, diffPath);
    }
    QVERIFY2(failures.isEmpty(),
             qPrintable(failures.join('\n') +
                        "\nIf the change is meant: cmake --build <build> --target update-goldens"));
}

QTEST_GUILESS_MAIN(tst_HostGolden)
#include "tst_host_golden.moc"
