// The screens by picture: at each screenshot of the shipped scenarios the
// display against its golden image in golden/<scenario>/<name>.png, by the
// host's own `expect image` with its default tolerance. On a mismatch the
// actual image and a difference land in GOLDEN_OUT/<scenario>/ beside the
// run's JUnit report. With AC_UPDATE_GOLDENS=1 the run writes the goldens
// instead: cmake --build build --target update-goldens.

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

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

namespace {

// The scenario with an `expect image` of its golden before each screenshot,
// the check a team's own scenarios use; *count gets how many.
QByteArray withImageChecks(const QString& scenario, int* count) {
    QFile f(QStringLiteral(SCENARIOS "/%1.scn").arg(scenario));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QDir golden(QStringLiteral(GOLDEN_DIR "/%1").arg(scenario));
    const QRegularExpression shot(QStringLiteral("^(\\S+)\\s+screenshot\\s+(\\S+)(.*)$"));
    QStringList out;
    *count = 0;
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n')) {
        const QRegularExpressionMatch m = shot.match(l.trimmed());
        if (!m.hasMatch()) {
            out << l;
            continue;
        }
        // At the screenshot's time, which then follows at once: the lines
        // after it look back to it as before.
        const QString at = m.captured(1);
        out << QStringLiteral("%1 expect image %2 display")
                   .arg(at, golden.filePath(m.captured(2) + ".png"))
            << QStringLiteral("%1 screenshot %2%3")
                   .arg(at.startsWith('+') ? QStringLiteral("+0") : at, m.captured(2),
                        m.captured(3));
        ++*count;
    }
    return out.join('\n').toUtf8();
}

} // namespace

// Plays scenario in hmi-host with more arguments and checks the display at
// every screenshot against its golden image with the host's own `expect image`
// (the actual image and the difference land beside the JUnit report, in
// GOLDEN_OUT/<scenario>/), or with update writes the goldens from the screenshots.
void tst_HostGolden::play(const QString& scenario, const QStringList& arguments, bool update) {
    QTemporaryDir dir;
    // Apart for each clock and for the formatted screens: all may run at once.
    const QString variant =
        arguments.contains(QStringLiteral("--virtual-time")) ? QStringLiteral("-virtual")
        : arguments.contains(QStringLiteral("--qml"))        ? QStringLiteral("-formatted")
                                                             : QString();
    const QDir out(QStringLiteral(GOLDEN_OUT "/%1%2").arg(scenario, variant));
    QString played = QStringLiteral(SCENARIOS "/%1.scn").arg(scenario);
    QStringList more{"--screenshot-dir", dir.path()};
    int checks = 0;
    if (!update) {
        QDir(out.path()).removeRecursively(); // no image of an earlier run left to mislead
        QVERIFY(QDir().mkpath(out.path()));
        played = dir.filePath(scenario + ".scn");
        QFile f(played);
        const QByteArray text = withImageChecks(scenario, &checks);
        QVERIFY2(checks > 0, "the scenario takes no screenshot");
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush());
        more = QStringList{"--junit", out.filePath("report.xml")};
    }
    QProcess p;
    p.start(QStringLiteral(HMI_HOST),
            QStringList{"--offscreen", "--scenario", played} + more + arguments);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray errors = p.readAllStandardError();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(errors + "If the change is meant: cmake --build <build> --target "
                                 "update-goldens"));
    // A screen that fails at run time (a ReferenceError in a handler) draws
    // less, which a tolerant comparison might not see.
    QVERIFY2(!errors.contains("Error:"), errors.constData());
    if (!update) {
        // Every check made and held: the report has each as a passed case.
        QFile report(out.filePath("report.xml"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QRegularExpression passed(
            QStringLiteral("<testcase [^>]*name=\"[^\"]*expect image [^\"]*\"[^>]*/>"));
        int held = 0;
        for (auto it = passed.globalMatch(QString::fromUtf8(report.readAll())); it.hasNext();
             it.next())
            ++held;
        QCOMPARE(held, checks);
        return;
    }
    QStringList shots;
    const QRegularExpression line(QStringLiteral("^screenshot (.+)\\.png$"));
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            shots << QFileInfo(m.captured(1)).fileName();
    }
    QVERIFY2(!shots.isEmpty(), "the scenario took no screenshot");
    const QDir golden(QStringLiteral(GOLDEN_DIR "/%1").arg(scenario));
    for (const QString& name : shots) {
        const QImage window(dir.filePath(name + ".png"));
        QCOMPARE(window.size(), QSize(1280, 800));
        const QString goldenPath = golden.filePath(name + ".png");
        QVERIFY(QDir().mkpath(golden.path()));
        QVERIFY2(window.copy(kDisplay).save(goldenPath, "PNG"), qPrintable(goldenPath));
        qInfo("wrote %s", qPrintable(goldenPath));
    }
}

QTEST_GUILESS_MAIN(tst_HostGolden)
#include "tst_host_golden.moc"
