// hmi-host as a user runs it: offscreen on the shipped scenarios, checked through
// its state dump, its screenshots, its trace and its error lines.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// What is left of a finished run. An exitCode of -1 stands for a host that did not start, crashed
// or ran out of time; state stays empty when no dump was asked for or it could not be read.
struct Run {
    int exitCode = -1;
    QString out;
    QStringList errLines;
    QJsonObject state;
};

// SCENARIOS is a string literal set by the build, so the tests do not depend on the working
// directory.
QString scenario(const QString& name) {
    return QStringLiteral(SCENARIOS) + '/' + name + QStringLiteral(".scn");
}

// The host under a file-size limit, as a full disk or a quota cuts its files.
class LimitedProcess : public QProcess {
public:
    // A negative limit means none, and the host then gets the test's environment unchanged.
    explicit LimitedProcess(qint64 fileSizeLimit) : m_limit(fileSizeLimit) {
        if (m_limit < 0)
            return;
        // Qt's own QML cache would be cut as well, and later runs crash on it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
        setProcessEnvironment(env);
    }

protected:
    // Runs in the child process between fork and exec, so the limit binds the host and not the
    // test, which still has to write its own files.
    void setupChildProcess() override {
        if (m_limit < 0)
            return;
        // By default the signal would end the host. An ignored signal stays ignored across exec,
        // so the host sees a failed write that it can report.
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond fails with EFBIG instead
        // Soft and hard limit are the same, so a host without privileges cannot raise it again.
        // The limit holds for each file, not for their sum.
        const rlimit r{static_cast<rlim_t>(m_limit), static_cast<rlim_t>(m_limit)};
        setrlimit(RLIMIT_FSIZE, &r);
    }

private:
    qint64 m_limit;
};

// Starts the host and blocks until it ends, for 60 s at most. A host that hangs is killed and the
// default Run comes back, without its output.
Run runHost(const QStringList& args, const QString& dumpPath = QString(),
            qint64 fileSizeLimit = -1) {
    LimitedProcess p(fileSizeLimit);
    p.start(QStringLiteral(HMI_HOST), args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // The exit code means nothing after a crash, so -1 takes its place and cannot pass for a code
    // that a test expects.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.errLines = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    QFile f(dumpPath);
    // A missing or malformed dump gives an empty object, whose values read as 0 or "". The exit
    // code is therefore the first thing to check.
    if (!dumpPath.isEmpty() && f.open(QIODevice::ReadOnly))
        r.state = QJsonDocument::fromJson(f.readAll()).object();
    return r;
}

// "" when the file is a PNG of the window with something drawn on it.
QString screenshotProblem(const QString& path) {
    // The image is null for a missing file as well as for one that cannot be decoded.
    QImage image(path);
    if (image.isNull())
        return path + " is not a PNG";
    if (image.width() != 1280 || image.height() != 800)
        return QStringLiteral("%1 is %2x%3").arg(path).arg(image.width()).arg(image.height());
    // Takes every fourth pixel in both directions: 320 x 200, or 64,000 samples for a full window.
    QHash<QRgb, int> colours;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++samples)
            ++colours[image.pixel(x, y)];
    int most = 0;
    for (int n : colours)
        most = qMax(most, n);
    // Flat means fewer than 32 colours, or one colour on more than nine tenths of the samples,
    // here 57,600 of 64,000. An empty window with a little text on it is caught by the second
    // test.
    if (colours.size() < 32 || most > samples * 9 / 10)
        return QStringLiteral("%1 is nearly flat: %2 colours, the commonest on %3 of %4 samples")
            .arg(path)
            .arg(colours.size())
            .arg(most)
            .arg(samples);
    return QString();
}

// Tells pictures apart without keeping them in memory. A file that cannot be read hashes like an
// empty one.
QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// Compares the named values of one section of the dump.
QString mismatches(const QJsonObject& section, const QVariantMap& expected) {
    // Gathers all the differences instead of stopping at the first, so one failed run shows the
    // whole picture. Values that expected does not name are left alone, and the dump may grow
    // without breaking the tests.
    QStringList out;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // A JSON number may arrive as another numeric type than the expected int; QVariant
        // compares the two by value. A missing key gives an invalid variant, which differs from an
        // expected number and prints as an empty text.
        const QVariant got = section.value(it.key()).toVariant();
        if (got != it.value())
            out << QStringLiteral("%1 is %2, not %3")
                       .arg(it.key(), got.toString(), it.value().toString());
    }
    return out.join("; ");
}

// A run of hmi-host that the test talks to while it goes on.
class LiveHost {
public:
    // Returns without waiting for the host to come up; the first wait finds out whether it did.
    explicit LiveHost(const QStringList& args) { m_process.start(QStringLiteral(HMI_HOST), args); }
    // A failed check leaves the test early. Without the kill the host would go on running its
    // scenario, and QProcess would be destroyed with its child still alive.
    ~LiveHost() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until stdout (or stderr) holds text; false when the host ends or
    // the time is up first.
    bool waitForOut(const QString& text, int ms = 30000) { return waitFor(&m_out, text, ms); }
    // Both waits search all that has been read since the start, so a text that came earlier is
    // found at once. For a repeated line use waitForOutCount.
    bool waitForErr(const QString& text, int ms = 30000) { return waitFor(&m_err, text, ms); }
    // Waits until stdout holds text `count` times.
    bool waitForOutCount(const QString& text, int count, int ms = 30000) {
        // count is a total since the start, not the number still to come: after one reload, the
        // next is awaited with 2.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            // Reads before it looks at the process state, so the last output of a host that has
            // just ended still counts.
            read();
            if (m_out.count(text) >= count)
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }
    // Call this while the host is still running as far as the earlier waits know: QProcess reports
    // false for a process that it has already seen end, and the result would be -1. It is also -1
    // for a crash or when the time is up.
    int finish(int ms = 60000) {
        if (!m_process.waitForFinished(ms))
            return -1;
        read();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString output() const { return m_out + m_err; }
    QString err() const { return m_err; }

private:
    // Appends to what is there and drains both pipes whichever stream is being searched, so a
    // failure message can show the complete output.
    void read() {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
    }
    bool waitFor(QString* stream, const QString& text, int ms) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            read();
            if (stream->contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > ms)
                return false;
            // This wakes up for the current read channel, which is stdout. Text on stderr is
            // picked up when the 50 ms are over, so a wait for it is a little slower but misses
            // nothing.
            m_process.waitForReadyRead(50);
        }
    }
    QProcess m_process;
    QString m_out, m_err;
};

// A file that cannot be opened reads as "", the same as an empty one.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Saves the way editors do: a new file renamed over the old one.
bool saveText(const QString& path, const QString& text) {
    // The new text goes to a temporary file that commit() renames, so the path gets a new inode. A
    // watcher that follows the old inode loses the file here, which the in-place edit in
    // qmlReloadEdits does not bring about.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit();
}

// text with line inserted before the closing brace of its root object; *lineNo
// gets the line's number.
QString withLine(const QString& text, const QString& line, int* lineNo = nullptr) {
    // The last brace is taken for the root object's, so nothing after it may contain another one,
    // not even a comment.
    const int brace = text.lastIndexOf('}');
    QString head = text.left(brace);
    // If the brace shares its line with other text, the inserted line still starts on a line of
    // its own and the number below stays right.
    if (!head.endsWith('\n'))
        head += '\n';
    if (lineNo != nullptr)
        *lineNo = head.count('\n') + 1;
    return head + line + '\n' + text.mid(brace);
}

// A patch of 200 x 100, or 20,000 pixels, raised above its siblings by z. The tests ask for more
// than 10,000 of them, which leaves room for scaling or partial cover.
const char kMarker[] = "    Rectangle { width: 200; height: 100; color: \"#ff00ff\"; z: 100 }";

// Pixels of the marker's colour in the display part of a window screenshot.
int markerPixels(const QString& path) {
    // A picture that cannot be loaded has no height and counts 0.
    const QImage image(path);
    int n = 0;
    // Looks at the top left 800 x 480 at most, so the same colour elsewhere in the window does not
    // count.
    for (int y = 0; y < qMin(480, image.height()); ++y)
        for (int x = 0; x < qMin(800, image.width()); ++x)
            n += image.pixel(x, y) == qRgb(0xff, 0x00, 0xff);
    return n;
}

} // namespace

// Each test starts the host as a process of its own and keeps its files in a temporary folder of
// its own, so the tests share no state and can be run singly. The results come from exit codes,
// output and files.
class tst_HostRun : public QObject {
    Q_OBJECT
private slots:
    void climateSession();
    void parkingApproach();
    void reverseCamera();
    void tour();
    void recordPlayback();
    void failedAttach();
    void refusedStart_data();
    void refusedStart();
    void parkingLastEvent();
    void burst();
    void qmlExport();
    void qmlReload();
    void qmlReloadError();
    void cutQmlCache();
    void qmlReloadEdits_data();
    void qmlReloadEdits();
    void qmlDebugger();
    void cutOutput_data();
    void cutOutput();
    void fifoScenario();
    void interrupted();

private:
    Run play(const QString& name, QTemporaryDir& dir, const QStringList& extra = {});
    void checkShots(const QTemporaryDir& dir, const QStringList& names);
};

// The common way to play a shipped scenario. The dump and the pictures have fixed names in dir, so
// a second call with the same dir replaces the first one's files. extra goes last on the command
// line.
Run tst_HostRun::play(const QString& name, QTemporaryDir& dir, const QStringList& extra) {
    const QString dump = dir.filePath(QStringLiteral("state.json"));
    return runHost(QStringList{"--offscreen", "--scenario", scenario(name), "--screenshot-dir",
                               dir.filePath("shots"), "--dump-state", dump} +
                       extra,
                   dump);
}

// QVERIFY2 returns from this helper, not from its caller: the test counts as failed, but the lines
// after the call still run.
void tst_HostRun::checkShots(const QTemporaryDir& dir, const QStringList& names) {
    for (const QString& n : names) {
        const QString problem = screenshotProblem(dir.filePath("shots/" + n + ".png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void tst_HostRun::climateSession() {
    QTemporaryDir dir;
    const Run r = play("climate-session", dir, {"--trace"});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject c = r.state.value("controller").toObject();
    // Names the values that the scenario settles, not the whole section.
    QString bad = mismatches(c, {{"iDriverTempStatus", 42},
                                 {"iPassengerTempStatus", 41},
                                 {"iMaxStatus", 1},
                                 {"iSyncStatus", 0},
                                 {"iDUALStatus", 1},
                                 {"iAirModeStatus", 2},
                                 {"iAirModeStatusflag", 2},
                                 {"iAutoStatus", 1},
                                 {"iAutoStatusPassenger", 1},
                                 {"iBlowerStatusPassenger", 4},
                                 {"iPassengerHeatStatus", 2},
                                 {"iPassengerVentStatus", 1},
                                 {"iCcuOffStatus", 0},
                                 {"iACStatus", 1}});
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    // The temperature page closed itself; the last two pages are still open.
    bad = mismatches(r.state.value("queries").toObject(), {{"getDriverTempPageStatus", 1},
                                                           {"getAdjustmentPageStatus", 0},
                                                           {"getPassengerTempPageStatus", 0},
                                                           {"getPassengerSeatPageStatus", 1}});
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    checkShots(
        dir, {"climate-driver-temp", "climate-temp-closed", "climate-seat", "climate-adjustment"});
    // The trace names each opcode and shows the command's item.
    QVERIFY2(r.out.contains("core   > command 1882 set climate items: MAX=2 ["), qPrintable(r.out));
    QVERIFY(r.out.contains("core   < notify  1884 climate status changed\n"));
    // The line goes on after these three bytes; its beginning is all that is fixed here.
    QVERIFY(r.out.contains("core   > read    1883 climate status -> [01 01 03"));
    QVERIFY(r.out.contains(
        "core   > command 1839 set seat heat/vent: driver heat 0, passenger heat 2"));
}

void tst_HostRun::parkingApproach() {
    QTemporaryDir dir;
    const Run r = play("parking-approach", dir);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    // Front active with a wall ahead; the rear in fault keeps its last zones.
    QString bad = mismatches(r.state.value("controller").toObject(), {{"iPDCZoneAStatus", 6},
                                                                      {"iPDCZoneBStatus", 14},
                                                                      {"iPDCZoneCStatus", 4},
                                                                      {"iPDCZoneDStatus", 3},
                                                                      {"iPDCZoneFLStatus", 1},
                                                                      {"iPDCZoneFLMStatus", 4},
                                                                      {"iPDCZoneFRMStatus", 3},
                                                                      {"iPDCZoneFRStatus", 0},
                                                                      {"iPDCZoneRLStatus", -1},
                                                                      {"iPDCZoneRLMStatus", -1},
                                                                      {"iPDCZoneRRMStatus", -1},
                                                                      {"iPDCZoneRRStatus", -1}});
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    // The two spellings are separate queries: in this same state one answers 3 for the rear and
    // the other 1.
    bad = mismatches(r.state.value("queries").toObject(), {{"getPDCFrontSystemStatus", 1},
                                                           {"getPDCRearSystemStatus", 3},
                                                           {"getPdcFrontSysStatus", 1},
                                                           {"getPdcRearSysStatus", 1}});
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    QCOMPARE(r.state.value("hmi").toObject().value("screen").toString(), QStringLiteral("parking"));
    checkShots(dir, {"parking-front", "parking-front-rear", "parking-sensor-fault"});
}

void tst_HostRun::reverseCamera() {
    QTemporaryDir dir;
    const Run r = play("reverse-camera", dir);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QString bad = mismatches(r.state.value("controller").toObject(), {{"iCVBSStatus", 2},
                                                                      {"iPDCZoneCStatus", 14},
                                                                      {"iPDCZoneDStatus", 6},
                                                                      {"iPDCZoneRLMStatus", 3},
                                                                      {"iPDCZoneRRMStatus", 4},
                                                                      {"iPDCZoneRRStatus", 1}});
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    QCOMPARE(r.state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
    // The screens muted the start chime for reverse and reported the HMI up.
    bad = mismatches(r.state.value("vehicle").toObject(), {{"aboxStartMute", 1}, {"hmiStatus", 1}});
    QVERIFY2(bad.isEmpty(), qPrintable(bad));
    checkShots(dir, {"reverse-camera", "reverse-no-signal"});
    // Two good pictures could still show the same thing. Losing the signal has to change what is
    // drawn.
    QVERIFY(digest(dir.filePath("shots/reverse-camera.png")) !=
            digest(dir.filePath("shots/reverse-no-signal.png")));
}

void tst_HostRun::tour() {
    QTemporaryDir dir;
    const Run r = play("tour", dir);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QStringList screens = {"climate", "parking", "camera", "surround", "system"};
    checkShots(dir, screens);
    // A set drops equal digests, so if two of the five screens looked the same it would hold four
    // entries. That happens when a switch of screens comes too late for its picture.
    QSet<QByteArray> distinct;
    for (const QString& s : screens)
        distinct.insert(digest(dir.filePath("shots/" + s + ".png")));
    QCOMPARE(distinct.size(), screens.size());
    const QJsonObject hmi = r.state.value("hmi").toObject();
    QCOMPARE(hmi.value("screen").toString(), QStringLiteral("system"));
    QCOMPARE(hmi.value("lineToolKind").toInt(), 6);
    QCOMPARE(r.state.value("queries").toObject().value("getAvmViewData").toInt(), 1);
    QVERIFY(r.state.value("vehicle")
                .toObject()
                .value("versionReport")
                .toString()
                .startsWith("00 01 02 03 04 00"));
}

// Records a session, plays the recording and compares where both runs end. What the recording
// leaves out would show as a difference in one of the three sections.
void tst_HostRun::recordPlayback() {
    QTemporaryDir dir;
    const QString recording = dir.filePath("session.scn");
    const Run first = play("climate-session", dir, {"--record", recording});
    QVERIFY2(first.exitCode == 0, qPrintable(first.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The recording writes times with three decimals, so the scenario's first command stands at
    // 0.000.
    QVERIFY2(lines.contains("0.000 climate drivertemp 40"), qPrintable(lines.join('\n')));
    // Touches on the display have to be recorded as well as vehicle commands, or the replay would
    // leave the pages as they were.
    QVERIFY(!lines.filter(" press display ").isEmpty());
    // The recording closes with its own end, so the replay stops by itself and not at the 60 s
    // limit.
    QVERIFY(lines.last().endsWith(" end"));

    const QString dump = dir.filePath("replayed.json");
    const Run again = runHost({"--offscreen", "--scenario", recording, "--dump-state", dump}, dump);
    QVERIFY2(again.exitCode == 0, qPrintable(again.errLines.join('\n')));
    for (const char* section : {"controller", "queries", "hmi"}) {
        const QJsonObject a = first.state.value(section).toObject();
        const QJsonObject b = again.state.value(section).toObject();
        // Two missing sections would compare equal, so an empty one counts as a failure.
        QVERIFY2(!a.isEmpty() && a == b,
                 qPrintable(QStringLiteral("%1 differs:\n%2\n%3")
                                .arg(section, QJsonDocument(a).toJson(QJsonDocument::Compact),
                                     QJsonDocument(b).toJson(QJsonDocument::Compact))));
    }
}

void tst_HostRun::failedAttach() {
    // Without the video service reverse cannot bring up the camera; the parking
    // aid that reverse wakes still comes up.
    QTemporaryDir dir;
    const Run r = play("reverse-camera", dir, {"--fail-attach", "video"});
    // The scenario's camera expectations fail, and say so.
    QCOMPARE(r.exitCode, 1);
    // The pattern leaves the line number open, so the scenario can be edited without touching this
    // test.
    QVERIFY2(!r.errLines
                  .filter(QRegularExpression("reverse-camera.scn:\\d+: expected screen "
                                             "camera within 1 s, got parking$"))
                  .isEmpty(),
             qPrintable(r.errLines.join('\n')));
    // contains() on a string list compares whole lines, so this text of the plug-in must match to
    // the last character.
    QVERIFY2(r.errLines.contains("[HMI][LOG_ERR] CACLib::registerCallBack(),m_app_v4l = 0"),
             qPrintable(r.errLines.join('\n')));
    // The same scenario ends with 2 here when the video service is there, as reverseCamera checks.
    QCOMPARE(r.state.value("controller").toObject().value("iCVBSStatus").toInt(), 0);
    QCOMPARE(r.state.value("hmi").toObject().value("screen").toString(), QStringLiteral("parking"));
}

// The rows fix the exit codes by kind of trouble: 64 for a bad option, 65 for a bad scenario, 73
// for an output that cannot be written, 2 for the plug-in or the screens folder. BAD and TMP stand
// for paths that exist only once the test function has made its folder.
void tst_HostRun::refusedStart_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    // The line is matched as a part, so the loader's own text after it may vary with the system.
    QTest::newRow("no such plug-in") << QStringList{"--plugin", "/nonexistent/libacCtrl.so"} << 2
                                     << "hmi-host: cannot load the plug-in: ";
    QTest::newRow("library without the entry point")
        << QStringList{"--plugin", NOT_A_PLUGIN} << 2
        << QStringLiteral("hmi-host: %1 has no entry point CreateAppControl").arg(NOT_A_PLUGIN);
    QTest::newRow("scenario in error")
        << QStringList{"--scenario", "BAD"} << 65 << "bad.scn:2: unknown command 'fly'";
    QTest::newRow("unknown option")
        << QStringList{"--fly"} << 64 << "hmi-host: unknown option '--fly' (see --help)";
    QTest::newRow("unknown service")
        << QStringList{"--fail-attach", "radio"} << 64
        << "hmi-host: --fail-attach takes core, video or common, not 'radio'";
    QTest::newRow("no screens folder") << QStringList{"--qml", "/nonexistent/screens"} << 2
                                       << "hmi-host: --qml /nonexistent/screens: no such folder";
    QTest::newRow("screens folder without its entry file")
        << QStringList{"--qml", "TMP"} << 2 << "has no Display.qml, the screens' entry file";
    QTest::newRow("state dump in a missing folder")
        << QStringList{"--dump-state", "/nonexistent/state.json"} << 73
        << "hmi-host: cannot write the state dump /nonexistent/state.json: no folder /nonexistent";
    // The temporary folder exists wherever the test runs, so it serves as a path that is there but
    // is no file.
    QTest::newRow("state dump onto a folder")
        << QStringList{"--dump-state", QDir::tempPath()} << 73
        << "hmi-host: cannot write the state dump " + QDir::tempPath() + ": it is a folder";
    QTest::newRow("recording in a missing folder")
        << QStringList{"--record", "/nonexistent/session.scn"} << 73
        << "hmi-host: cannot write the recording /nonexistent/session.scn: ";
    // /dev/null is not a folder, so nothing can be created below it whatever rights the test has.
    QTest::newRow("screenshot folder under a file")
        << QStringList{"--screenshot-dir", "/dev/null/shots"} << 73
        << "hmi-host: cannot create the screenshot folder /dev/null/shots";
    QTest::newRow("scenario is a folder")
        << QStringList{"--scenario", QDir::tempPath()} << 65
        << "hmi-host: cannot read scenario " + QDir::tempPath() + ": it is a folder";
}

void tst_HostRun::refusedStart() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.scn");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first line is valid and the second is not, so the expected "bad.scn:2" also checks that
    // lines count from 1.
    f.write("0 reverse on\n1 fly away\n");
    f.close();
    // The anchors make these replace whole arguments and leave a path alone that merely contains
    // the letters. TMP becomes the test's folder, which holds bad.scn but no Display.qml.
    args.replaceInStrings(QRegularExpression("^BAD$"), bad);
    args.replaceInStrings(QRegularExpression("^TMP$"), dir.path());
    const Run r = runHost(QStringList{"--offscreen"} + args);
    QCOMPARE(r.exitCode, exitCode);
    // One clear line and nothing else.
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0].contains(line),
             qPrintable(r.errLines.join('\n')));
}

void tst_HostRun::parkingLastEvent() {
    // One side on says so; once both are on, the screen must not keep saying it.
    QTemporaryDir dir;
    const QString file = dir.filePath("sides.scn");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A time with a plus counts from the line before: rear at 0.4 s, front at 0.8 s, end at 1.2 s.
    // The pause between the sides lets the message for one side appear before it has to be
    // replaced.
    f.write("0.4 pdc rear on\n+0.4 pdc front on\n+0.4 end\n");
    f.close();
    const QString dump = dir.filePath("state.json");
    const Run r = runHost({"--offscreen", "--scenario", file, "--dump-state", dump}, dump);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject parking = r.state.value("hmi").toObject().value("parking").toObject();
    QCOMPARE(parking.value("frontState").toInt(), 1);
    QCOMPARE(parking.value("rearState").toInt(), 1);
    QCOMPARE(parking.value("lastEvent").toString(), QStringLiteral("both sides active"));
}

namespace {
// A peakKb of 0 means that no sample was taken, and an exitCode of -1 that the run did not end
// normally.
struct Measured {
    qint64 wallMs = 0;
    qint64 peakKb = 0;
    int exitCode = -1;
    QJsonObject state;
};

// Runs the host and samples its peak resident memory (VmHWM) until it ends.
Measured measure(const QString& scenarioFile, const QString& dump) {
    // Does not use runHost, because it needs the process id and a look at the process while it
    // runs.
    Measured m;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(HMI_HOST),
            {"--offscreen", "--scenario", scenarioFile, "--dump-state", dump});
    if (!p.waitForStarted())
        return m;
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    // Each wait of 20 ms doubles as the pause between samples. VmHWM is a high-water mark kept by
    // the kernel, so a peak between two samples shows in the next one.
    while (!p.waitForFinished(20)) {
        if (clock.elapsed() > 60000) {
            p.kill();
            p.waitForFinished();
            return m;
        }
        // The entry can vanish while the process is ending; the next wait then sees the end.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // From "VmHWM:   51234 kB" this cuts the six characters of the label, trims and takes the
        // first word, 51234.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                m.peakKb = qMax(m.peakKb, line.mid(6).trimmed().split(' ').value(0).toLongLong());
        // An open QFile cannot be opened again, and the next round needs a new open to read
        // current figures.
        status.close();
    }
    m.wallMs = clock.elapsed();
    m.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QFile f(dump);
    if (f.open(QIODevice::ReadOnly))
        m.state = QJsonDocument::fromJson(f.readAll()).object();
    return m;
}
} // namespace

void tst_HostRun::burst() {
    // 4,000 rear PDC frames at one scenario time, on the parking screen: the
    // host ends within 2 s of an idle run of the same length, and grows by less
    // than 50 MB over it.
    QTemporaryDir dir;
    // Both files have the same commands and the same end, and differ in the number of frames
    // alone.
    auto write = [&](const QString& name, int frames) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("0.3 pdc rear on\n0.5 show parking\n");
        // The values alternate, so each frame is a change and cannot be dropped as a repeat. With
        // 4,000 frames the last index is 3999, which is odd, so the run ends on 80.
        for (int i = 0; i < frames; ++i)
            f.write(i % 2 == 0 ? "1.0 sensor rlm 40\n" : "1.0 sensor rlm 80\n");
        f.write("2.0 end\n");
        return f.fileName();
    };
    // The idle run measures start-up, the two seconds of scenario and the screen itself.
    // Subtracting it leaves the cost of the frames, on a slow machine too.
    const Measured idle = measure(write("idle.scn", 0), dir.filePath("idle.json"));
    const Measured burst = measure(write("burst.scn", 4000), dir.filePath("burst.json"));
    QCOMPARE(idle.exitCode, 0);
    QCOMPARE(burst.exitCode, 0);
    const QString figures = QStringLiteral("idle %1 ms, %2 kB; burst %3 ms, %4 kB")
                                .arg(idle.wallMs)
                                .arg(idle.peakKb)
                                .arg(burst.wallMs)
                                .arg(burst.peakKb);
    // Printed on success as well, so a slow drift can be seen before it reaches the limit.
    qInfo("%s", qPrintable(figures));
    QVERIFY2(burst.wallMs - idle.wallMs < 2000, qPrintable(figures));
#ifndef AC_SANITIZED
    // The figures are in kB, so 50 * 1024 is 50 MB. A sanitizer's own bookkeeping takes memory
    // too, so this bound is left out of such builds. An idle peak of 0 would mean that nothing was
    // sampled.
    QVERIFY2(idle.peakKb > 0 && burst.peakKb - idle.peakKb < 50 * 1024, qPrintable(figures));
#endif
    // Every frame got through: the last one's level is shown.
    const QJsonObject c = burst.state.value("controller").toObject();
    // These are the levels for 80, the value of the last frame; had the host stopped at an earlier
    // 40, they would tell.
    QCOMPARE(c.value("iPDCZoneRLMStatus").toInt(), 2);
    QCOMPARE(c.value("iPDCZoneCStatus").toInt(), 13);
}

void tst_HostRun::qmlExport() {
    QTemporaryDir dir;
    const QString screens = dir.filePath("screens");
    // The export needs no --offscreen, since it ends without playing anything.
    Run r = runHost({"--export-qml", screens});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QVERIFY2(r.out.contains("run hmi-host --qml " + screens), qPrintable(r.out));
    const QStringList files = QDir(screens).entryList(QDir::Files);
    // A sample of the files, not the full list, so new screens need no change here.
    for (const char* f : {"Display.qml", "qmldir", "Theme.qml", "ClimateScreen.qml", "PdcView.qml"})
        QVERIFY2(files.contains(f), qPrintable(files.join(' ')));
    // The host's own window and vehicle panel are not screens.
    for (const char* f : {"main.qml", "VehiclePanel.qml", "SignalLog.qml"})
        QVERIFY2(!files.contains(f), qPrintable(files.join(' ')));
    QCOMPARE(readText(screens + "/Display.qml").isEmpty(), false);

    // A second export would overwrite the first one's work: refused in one line.
    r = runHost({"--export-qml", screens});
    QCOMPARE(r.exitCode, 73);
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0].contains("exists already"),
             qPrintable(r.errLines.join('\n')));

    // Under a file-size limit the export stops at the first file it cannot
    // write whole: one line, and every file it leaves is whole.
    const QString cut = dir.filePath("cut");
    // 4,096 bytes let small files through and stop the first larger one.
    r = runHost({"--export-qml", cut}, QString(), 4096);
    QCOMPARE(r.exitCode, 73);
    // The ending is the system's text for EFBIG, which the host gets because LimitedProcess
    // ignores the signal.
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0].endsWith(": File too large"),
             qPrintable(r.errLines.join('\n')));
    const QStringList left = QDir(cut).entryList(QDir::Files);
    // Fewer files than the full export shows that the limit was hit, so the comparison below is
    // about an export that broke off. A file cut short would differ from its full copy.
    QVERIFY(left.size() < files.size());
    for (const QString& f : left)
        QCOMPARE(readText(cut + '/' + f), readText(screens + '/' + f));
}

void tst_HostRun::qmlReload() {
    QTemporaryDir dir;
    const QString screens = dir.filePath("screens");
    QCOMPARE(runHost({"--export-qml", screens}).exitCode, 0);
    const QString entry = screens + "/Display.qml";
    const QString original = readText(entry);
    QFile scn(dir.filePath("reload.scn"));
    QVERIFY(scn.open(QIODevice::WriteOnly));
    // The edit comes between the two screenshots; reverse then shows that the
    // new screens follow the plug-in and that the panel still drives the vehicle.
    scn.write("0.2 screenshot before\n+4 tap panel.reverse.on\n+1 screenshot after\n+0.2 end\n");
    scn.close();
    const QString dump = dir.filePath("state.json");
    // From here the scenario's clock runs beside the test: picture at 0.2 s, tap at 4.2 s, picture
    // at 5.2 s, end at 5.4 s. The edit and its reload have to fit into the four seconds before the
    // tap.
    LiveHost host({"--offscreen", "--qml", screens, "--scenario", scn.fileName(),
                   "--screenshot-dir", dir.filePath("shots"), "--dump-state", dump});
    QVERIFY2(host.waitForOut("screens loaded " + entry), qPrintable(host.output()));
    // The edit must wait for this, or the marker could already be on the first picture.
    QVERIFY2(host.waitForOut("before.png"), qPrintable(host.output()));
    QVERIFY(saveText(entry, withLine(original, kMarker)));
    QVERIFY2(host.waitForOut("screens reloaded " + entry), qPrintable(host.output()));
    // An editor's swap and backup files are no reason to reload.
    QVERIFY(saveText(screens + "/.Display.qml.swp", "swap"));
    // The test does not wait for a reaction to these two; a reload that they caused would raise
    // the load count checked below.
    QVERIFY(saveText(screens + "/Display.qml~", original));
    QCOMPARE(host.finish(), 0);

    QCOMPARE(markerPixels(dir.filePath("shots/before.png")), 0);
    QVERIFY(markerPixels(dir.filePath("shots/after.png")) > 10000);
    const QJsonObject state = QJsonDocument::fromJson(readText(dump).toUtf8()).object();
    const QJsonObject s = state.value("screens").toObject();
    // The start and one reload. A reload for the swap or the backup file would make it 3.
    QCOMPARE(s.value("loads").toInt(), 2);
    QCOMPARE(s.value("failures").toInt(), 0);
    // The tap came after the reload, so the new screens must have received the change to reverse,
    // and the panel must still reach the vehicle.
    QCOMPARE(state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
    QCOMPARE(state.value("vehicle").toObject().value("reverse").toBool(), true);
    QCOMPARE(state.value("controller").toObject().value("iCVBSStatus").toInt(), 1);
    // Nothing complained on the way: no QML warnings from the screens that went.
    QVERIFY2(!host.err().contains("qml"), qPrintable(host.err()));
}

void tst_HostRun::cutQmlCache() {
    QTemporaryDir dir;
    QFile scn(dir.filePath("short.scn"));
    QVERIFY(scn.open(QIODevice::WriteOnly) && scn.write("0.3 end\n") > 0);
    scn.close();
    // Runs the host with a cache folder inside the test's own, so the cutting below cannot touch
    // the user's cache. An empty argument leaves the variable unset, whatever the test's
    // environment says, and the host's own default applies.
    auto run = [&](const QByteArray& cache) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.remove("QML_DISABLE_DISK_CACHE");
        if (!cache.isEmpty())
            env.insert("QML_DISABLE_DISK_CACHE", cache);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--scenario", scn.fileName()});
        if (!p.waitForFinished(60000))
            p.kill();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // A run that asks for the cache fills it; a full disk would cut its files.
    QCOMPARE(run("0"), 0);
    int cut = 0;
    // Qt keeps compiled QML in .qmlc files, somewhere below the cache folder, hence the search
    // through subfolders.
    QDirIterator it(dir.filePath("cache"), {"*.qmlc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Half the file or 2,000 bytes, whichever is less: 10,000 bytes become 2,000, and 3,000
        // become 1,500. Each file thus keeps its beginning and loses its end.
        QVERIFY(f.resize(qMin<qint64>(f.size() / 2, 2000)));
        ++cut;
    }
    // Without a file to cut, the run below would pass and show nothing.
    QVERIFY(cut > 0);
    // The host's own runs never read it.
    QCOMPARE(run(QByteArray()), 0);
}

void tst_HostRun::qmlReloadEdits_data() {
    QTest::addColumn<QString>("folder"); // below the test's folder
    QTest::newRow("plain") << "screens";
    // Changes to hidden files cause no reload, but a hidden folder above the screens must not
    // silence the real edits.
    QTest::newRow("hidden folder in the path") << ".config/screens";
    QTest::newRow("dot-dot in the path") << "x/../screens";
}

void tst_HostRun::qmlReloadEdits() {
    QFETCH(QString, folder);
    QTemporaryDir dir;
    const QString screens = dir.filePath(folder);
    // The system can resolve "x/../screens" only if x exists.
    QVERIFY(QDir().mkpath(dir.filePath("x")));
    QCOMPARE(runHost({"--export-qml", screens}).exitCode, 0);
    const QString entry = screens + "/Display.qml";
    const QString original = readText(entry);
    QFile scn(dir.filePath("long.scn"));
    // Long enough that the scenario does not end during the edits. The test does not wait for its
    // end; the destructor stops the host.
    QVERIFY(scn.open(QIODevice::WriteOnly) && scn.write("60 end\n") > 0);
    scn.close();
    LiveHost host({"--offscreen", "--qml", screens, "--scenario", scn.fileName()});
    QVERIFY2(host.waitForOut("screens loaded "), qPrintable(host.output()));
    // An editor's swap and backup files, the first thing after the start: no reload.
    QVERIFY(saveText(screens + "/.Display.qml.swp", "swap"));
    QVERIFY(saveText(screens + "/Display.qml~", original));
    QVERIFY(saveText(screens + "/#Display.qml#", original));
    // Gives a wrong reload the time to happen before the real edit, so that the two cannot merge
    // into one.
    QTest::qWait(1000);
    // Saved by a rename, then edited in place: each reloads.
    QVERIFY(saveText(entry, withLine(original, kMarker)));
    QVERIFY2(host.waitForOutCount("screens reloaded ", 1), qPrintable(host.output()));
    // Truncates and rewrites the same file, unlike saveText. It comes after a save by rename, so
    // it also shows that the host watches the file that took the old one's place.
    auto inPlace = [&](const QString& text) {
        QFile f(entry);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0 &&
               f.flush();
    };
    // Taking the marker out again is a change too, so the count has to rise to 2.
    QVERIFY(inPlace(original));
    QVERIFY2(host.waitForOutCount("screens reloaded ", 2), qPrintable(host.output()));
    // A compile error is reported.
    QVERIFY(inPlace(withLine(original, "    Rectangle { colour: \"red\" }")));
    QVERIFY2(host.waitForErr("Cannot assign to non-existent property \"colour\""),
             qPrintable(host.output()));
    QVERIFY(host.waitForErr("hmi-host: the screens did not load; the previous ones stay"));
    // One for the rename and one for the edit in place. A reload caused by the side files or by
    // the broken text would make it more.
    QCOMPARE(host.output().count("screens reloaded "), 2);
}

void tst_HostRun::qmlReloadError() {
    QTemporaryDir dir;
    const QString screens = dir.filePath("screens");
    QCOMPARE(runHost({"--export-qml", screens}).exitCode, 0);
    const QString entry = screens + "/Display.qml";
    const QString original = readText(entry);
    QFile scn(dir.filePath("error.scn"));
    QVERIFY(scn.open(QIODevice::WriteOnly));
    // Reverse comes while the file is broken: the previous screens take it.
    scn.write("0.2 screenshot before\n+3 tap panel.reverse.on\n+0.5 screenshot broken\n"
              "+4 screenshot after\n+0.2 end\n");
    scn.close();
    const QString dump = dir.filePath("state.json");
    LiveHost host({"--offscreen", "--qml", screens, "--scenario", scn.fileName(),
                   "--screenshot-dir", dir.filePath("shots"), "--dump-state", dump});
    QVERIFY2(host.waitForOut("before.png"), qPrintable(host.output()));

    int line = 0;
    QVERIFY(saveText(entry, withLine(original, "    Rectangle { colour: \"red\" }", &line)));
    // Column 17 is where "colour" begins: four spaces, nine letters of Rectangle, a space, the
    // brace and another space come to 16. The line number is the one withLine worked out.
    const QString error = QStringLiteral("hmi-host: %1:%2:17: Cannot assign to non-existent "
                                         "property \"colour\"")
                              .arg(entry)
                              .arg(line);
    QVERIFY2(host.waitForErr(error), qPrintable(host.output()));
    QVERIFY(host.waitForErr("hmi-host: the screens did not load; the previous ones stay"));
    // The file stays broken until this picture is taken; a repair before it would defeat the test.
    QVERIFY2(host.waitForOut("broken.png"), qPrintable(host.output()));
    QVERIFY(saveText(entry, withLine(original, kMarker)));
    QVERIFY2(host.waitForOut("screens reloaded " + entry), qPrintable(host.output()));
    QCOMPARE(host.finish(), 0);

    // No marker here, as the mended text that carries it came later.
    QCOMPARE(markerPixels(dir.filePath("shots/broken.png")), 0);
    QVERIFY(markerPixels(dir.filePath("shots/after.png")) > 10000);
    const QJsonObject state = QJsonDocument::fromJson(readText(dump).toUtf8()).object();
    const QJsonObject s = state.value("screens").toObject();
    // A failed attempt is counted apart and does not raise loads: the start and the mended file
    // make 2.
    QCOMPARE(s.value("loads").toInt(), 2);
    QCOMPARE(s.value("failures").toInt(), 1);
    // A load that succeeds clears the errors of the failed one before it.
    QCOMPARE(s.value("errors").toArray().size(), 0);
    // The previous screens brought up the camera for reverse; the new ones stay on it.
    QCOMPARE(state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
}

void tst_HostRun::qmlDebugger() {
    // A free port of the loopback interface for Qt's QML debug service.
    QTcpServer probe;
    // Without a port number the system picks a free one. The probe is closed before the host
    // starts, since two sockets cannot listen on the same port.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir dir;
    QFile scn(dir.filePath("wait.scn"));
    QVERIFY(scn.open(QIODevice::WriteOnly));
    // Three seconds keep the host up long enough to be reached, and it then ends by itself for the
    // check of its exit code.
    scn.write("3 end\n");
    scn.close();
    LiveHost host({"--offscreen", "--scenario", scn.fileName(),
                   QStringLiteral("-qmljsdebugger=port:%1,host:127.0.0.1").arg(port)});
    // The service opens its port when the host creates its QML engine; a
    // connection shows that it listens.
    QTcpSocket client;
    QElapsedTimer clock;
    clock.start();
    // The first attempts come before the service listens and are refused; abort() resets the
    // socket for the next. The loop ends with a connection, after 20 s, or when the host prints
    // "scenario ". That last wait also serves as a pause of up to 100 ms between attempts.
    do {
        client.abort();
        client.connectToHost(QHostAddress::LocalHost, port);
    } while (!client.waitForConnected(200) && clock.elapsed() < 20000 &&
             !host.waitForOut("scenario ", 100));
    QVERIFY2(client.state() == QAbstractSocket::ConnectedState, qPrintable(host.output()));
    client.disconnectFromHost();
    QCOMPARE(host.finish(), 0);
}

void tst_HostRun::cutOutput_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("target"); // what the option writes, in the run's folder
    QTest::addColumn<QString>("line");   // the error line, with <file> for the target
    QTest::newRow("recording") << "--record"
                               << "session.scn"
                               << "hmi-host: cannot write the recording <file>: File too large";
    QTest::newRow("state dump") << "--dump-state"
                                << "state.json"
                                << "hmi-host: cannot write the state dump <file>: File too large";
    QTest::newRow("screenshot")
        << "--screenshot-dir"
        << "shots/cut.png"
        << "hmi-host: <scn>:102: cannot write the screenshot <file>: File too large";
}

void tst_HostRun::cutOutput() {
    // Under a file-size limit each output fails part-way: one line, exit 74, and
    // the file that was there before stays as it was.
    QFETCH(QString, option);
    QFETCH(QString, target);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("shots"));
    const QString scn = dir.filePath("many.scn");
    // About a hundred commands of some 20 bytes make a recording of roughly 2,000 bytes, well over
    // the limit of 1,024. The values run from 100 to 199, so no two neighbours are alike.
    QByteArray text = "0 sensor fl 200\n";
    for (int i = 0; i < 100; ++i)
        text += "+0.005 sensor fl " + QByteArray::number(100 + i) + '\n';
    text += "+0.1 screenshot cut\n+0.1 end\n";
    const QString path = dir.filePath(target);
    // Writes the scenario and, where the output will go, a file with known content. The scenario
    // is longer than the limit too, but the limit binds the host and not the test.
    for (const auto& [name, bytes] :
         {std::make_pair(scn, text), std::make_pair(path, QByteArray("old\n"))}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    // The screenshot option takes the folder, and the file's name comes from the command
    // "screenshot cut"; the other options take the file itself.
    const QString value = option == "--screenshot-dir" ? dir.filePath("shots") : path;
    const Run r = runHost({"--offscreen", "--scenario", scn, option, value}, QString(), 1024);
    // Other lines on stderr, such as the plug-in's, are left out; of the host's own there must be
    // exactly one.
    const QStringList own = r.errLines.filter(QRegularExpression("^hmi-host: "));
    QCOMPARE(own, QStringList{QString(line).replace("<file>", path).replace("<scn>", scn)});
    QCOMPARE(r.exitCode, 74);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The host may not open the target and write into it directly: that would have emptied the old
    // file before the write failed.
    QCOMPARE(f.readAll(), QByteArray("old\n"));
    // Nothing else left behind.
    const bool shot = option == "--screenshot-dir";
    // A temporary file left over from the failed write would turn up in one of these two listings.
    QStringList files = {"many.scn", "shots"};
    if (!shot)
        files << target;
    // The folder is listed by name, while the target was appended: "session.scn" has to move in
    // front of "shots".
    files.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), files);
    QCOMPARE(QDir(dir.filePath("shots")).entryList(QDir::Files),
             shot ? QStringList{"cut.png"} : QStringList());
}

void tst_HostRun::fifoScenario() {
    // A pipe nobody writes to yet: the host says once that it waits, then plays
    // what is written.
    QTemporaryDir dir;
    const QString fifo = dir.filePath("live.scn");
    const QString dump = dir.filePath("state.json");
    // The pipe is there before the host starts, so the host finds it at once but nobody at its
    // other end.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QProcess p;
    // waitForReadyRead() follows the current read channel, and the line awaited below comes on
    // stderr.
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--scenario", fifo, "--dump-state", dump});
    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (!err.contains('\n') && t.elapsed() < 20000 && p.state() != QProcess::NotRunning)
        if (p.waitForReadyRead(500))
            err += p.readAllStandardError();
    // Compares all that has arrived and not just a part, so a second line beside the notice would
    // fail.
    QCOMPARE(QString::fromUtf8(err),
             "hmi-host: waiting for the scenario from the pipe " + fifo + "\n");
    QFile w(fifo);
    // Opening a pipe for writing blocks until somebody has it open for reading. The notice seen
    // above shows that the host has got that far.
    QVERIFY(w.open(QIODevice::WriteOnly));
    QVERIFY(w.write("0 show parking\n+0.2 end\n") > 0);
    // Closing gives the reader its end of file, which marks the scenario as complete.
    w.close();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile f(dump);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(f.readAll())
                 .object()
                 .value("hmi")
                 .toObject()
                 .value("screen")
                 .toString(),
             QStringLiteral("parking"));
}

void tst_HostRun::interrupted() {
    // SIGTERM (and Ctrl-C) end the session as closing the window does: the
    // recording is written whole.
    QTemporaryDir dir;
    const QString scn = dir.filePath("long.scn");
    const QString recording = dir.filePath("session.scn");
    QFile s(scn);
    // The end is a minute away, so a run that finishes sooner was ended by the signal.
    QVERIFY(s.open(QIODevice::WriteOnly) && s.write("0 sensor fl 40\n+60 end\n") > 0);
    s.close();
    QProcess p;
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--scenario", scn, "--record", recording});
    // The plug-in's first lines come once the session is set up.
    QByteArray err;
    QElapsedTimer t;
    t.start();
    // A signal sent earlier could reach the host before it handles it, and would simply kill it.
    // The plug-in's output is the sign to go on.
    while (!err.contains("[HMI]") && t.elapsed() < 20000 && p.state() != QProcess::NotRunning)
        if (p.waitForReadyRead(500))
            err += p.readAllStandardError();
    QVERIFY2(err.contains("[HMI]"), err.constData());
    p.terminate();
    // Half the scenario's length: a host that ignored the signal would still be running then.
    QVERIFY(p.waitForFinished(30000));
    // A process killed by a signal counts as a crash exit, so this shows that the host caught it
    // and left in its own way.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The command at time 0 is there, and so is an end that the scenario itself had not reached:
    // the host adds it on closing, and the recording can be played again.
    QVERIFY2(lines.size() >= 3 && lines.contains("0.000 sensor fl 40") &&
                 lines.last().endsWith(" end"),
             qPrintable(lines.join('\n')));
}

// No application object is needed: the host is a child process, and the blocking waits of QProcess
// and the sockets work without an event loop.
QTEST_APPLESS_MAIN(tst_HostRun)
#include "tst_host_run.moc"
