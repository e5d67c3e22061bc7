// hmi-host as a user runs it: offscreen on the shipped scenarios, checked through
// its state dump, its screenshots, its trace and its error lines.

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include "host_run.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace hostrun;

namespace {
// SCENARIOS is pasted into QStringLiteral, so it must be a string literal from the build, not a
// run-time value. The caller passes the bare name: "tour" becomes SCENARIOS/tour.scn.
QString scenario(const QString& name) {
    return QStringLiteral(SCENARIOS) + '/' + name + QStringLiteral(".scn");
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for its
// namesake. The tests share no state: each run gets a fresh temporary folder, starts the host as a
// separate process and judges it from outside by exit code, error lines and the files it leaves.
// Helpers belong in the plain private section, or Qt Test would take them for tests.
class tst_HostRun : public QObject {
    Q_OBJECT
private slots:
    void climateSession();
    void parkingApproach();
    void reverseCamera();
    void tour();
    void recordPlayback();
    void recordingKeepsPanelCommands();
    void failedAttach();
    void refusedStart_data();
    void refusedStart();
    void parkingLastEvent();
    void burst();
    void cutOutput_data();
    void cutOutput();
    void fifoScenario();
    void interrupted();
    void windowRuntimeFolder();

private:
    // The caller owns dir and must keep it until it has checked the pictures, because
    // QTemporaryDir deletes its contents when it goes out of scope.
    Run play(const QString& name, QTemporaryDir& dir, const QStringList& extra = {});
    void checkShots(const QTemporaryDir& dir, const QStringList& names);
};

// The dump path goes in twice: to the host as the value of --dump-state, and to runHost, whose Run
// then carries the parsed state the tests read. extra comes last on the command line, so a test
// can add options such as --trace or --record without repeating the common ones.
Run tst_HostRun::play(const QString& name, QTemporaryDir& dir, const QStringList& extra) {
    const QString dump = dir.filePath(QStringLiteral("state.json"));
    return runHost(QStringList{"--offscreen", "--scenario", scenario(name), "--screenshot-dir",
                               dir.filePath("shots"), "--dump-state", dump} +
                       extra,
                   dump);
}

// QVERIFY2 returns from this helper, not from the test that called it. A bad picture is still
// recorded as a failure, but the caller carries on with its next line, so nothing after the call
// may rely on the pictures being good.
void tst_HostRun::checkShots(const QTemporaryDir& dir, const QStringList& names) {
    for (const QString& n : names) {
        const QString problem = screenshotProblem(dir.filePath("shots/" + n + ".png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void tst_HostRun::climateSession() {
    QTemporaryDir dir;
    const Run r = play("climate-session", dir, {"--trace"});
    // The exit code is checked first, with the error lines as the message: a scenario whose own
    // expectations failed ends with 1, and its lines explain more than a wrong field further down
    // would.
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject c = r.state.value("controller").toObject();
    // An empty answer from mismatches means that the listed fields agree. The text is kept in one
    // variable so that the failure message can show the fields that differ.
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
    // The newline is part of the match, so the trace line must end right after the text. The read
    // below stops at its first three bytes instead and leaves the rest of the payload open.
    QVERIFY(r.out.contains("core   < notify  1884 climate status changed\n"));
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
    // The two pairs of similarly spelt queries are separate and must not be merged: for the rear
    // in fault getPDCRearSystemStatus gives 3 while getPdcRearSysStatus still gives 1.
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
    // checkShots judges each picture by itself and would pass the same image twice. Comparing the
    // digests shows that losing the signal changes what is drawn.
    QVERIFY(digest(dir.filePath("shots/reverse-camera.png")) !=
            digest(dir.filePath("shots/reverse-no-signal.png")));
}

void tst_HostRun::tour() {
    QTemporaryDir dir;
    const Run r = play("tour", dir);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QStringList screens = {"climate", "parking", "camera", "surround", "system"};
    checkShots(dir, screens);
    // Equal pictures have equal digests and collapse into one entry. Five screens must leave five
    // entries; if two of them drew the same image, the set would hold four.
    QSet<QByteArray> distinct;
    for (const QString& s : screens)
        distinct.insert(digest(dir.filePath("shots/" + s + ".png")));
    QCOMPARE(distinct.size(), screens.size());
    const QJsonObject hmi = r.state.value("hmi").toObject();
    QCOMPARE(hmi.value("screen").toString(), QStringLiteral("system"));
    QCOMPARE(hmi.value("lineToolKind").toInt(), 6);
    QCOMPARE(r.state.value("queries").toObject().value("getAvmViewData").toInt(), 1);
    // The first six bytes of the report are pinned and whatever follows them is left open.
    QVERIFY(r.state.value("vehicle")
                .toObject()
                .value("versionReport")
                .toString()
                .startsWith("00 01 02 03 04 00"));
}

void tst_HostRun::recordPlayback() {
    QTemporaryDir dir;
    const QString recording = dir.filePath("session.scn");
    // The recording lies beside the first run's state dump. The replay below gets a dump file of
    // its own, so the two runs never write to the same place.
    const Run first = play("climate-session", dir, {"--record", recording});
    QVERIFY2(first.exitCode == 0, qPrintable(first.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The text ends in a newline, which would leave an empty last piece. Skipping empty parts
    // makes lines.last() the real closing line.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The vehicle as the plug-in finds it, once: not played again when the clock starts.
    QVERIFY2(lines.count("0.000 climate drivertemp 40") == 1, qPrintable(lines.join('\n')));
    QVERIFY(!lines.filter(" press display ").isEmpty());
    QVERIFY(lines.last().endsWith(" end"));

    const QString dump = dir.filePath("replayed.json");
    // play() takes names of shipped scenarios, so the recording is handed to runHost by its path.
    // There is no --screenshot-dir here, and the comparison below needs none, since it uses the
    // dumped state.
    const Run again = runHost({"--offscreen", "--scenario", recording, "--dump-state", dump}, dump);
    QVERIFY2(again.exitCode == 0, qPrintable(again.errLines.join('\n')));
    // A section missing from a dump reads as an empty object, and two empty objects are equal. The
    // isEmpty test keeps such a pair from passing as a faithful replay. The vehicle section is not
    // compared.
    for (const char* section : {"controller", "queries", "hmi"}) {
        const QJsonObject a = first.state.value(section).toObject();
        const QJsonObject b = again.state.value(section).toObject();
        QVERIFY2(!a.isEmpty() && a == b,
                 qPrintable(QStringLiteral("%1 differs:\n%2\n%3")
                                .arg(section, QJsonDocument(a).toJson(QJsonDocument::Compact),
                                     QJsonDocument(b).toJson(QJsonDocument::Compact))));
    }
}

// A press on the panel is recorded as the panel's command, not as a press on
// the display, which would land somewhere else when played back.
void tst_HostRun::recordingKeepsPanelCommands() {
    QTemporaryDir dir;
    // This local hides the scenario() function above for the rest of the test. A time with a plus
    // counts from the line before, so the taps fall at 0.1 s and 0.2 s.
    const QString scenario = hostrun::writeFile(
        dir.filePath("taps.scn"), "+0.1 tap panel.reverse.on\n+0.1 tap nav.parking\n");
    const QString recording = dir.filePath("session.scn");
    const Run r = runHost({"--offscreen", "--scenario", scenario, "--record", recording});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Two taps are played but a single press and release may be recorded, the ones for
    // nav.parking. The panel tap must appear as "reverse on" instead; were it also recorded as a
    // display press, the counts below would be 2.
    QCOMPARE(lines.filter(QRegularExpression(" reverse on$")).size(), 1);
    QCOMPARE(lines.filter(" press display ").size(), 1);
    QCOMPARE(lines.filter(" release display ").size(), 1);
}

void tst_HostRun::failedAttach() {
    // Without the video service reverse cannot bring up the camera; the parking
    // aid that reverse wakes still comes up.
    QTemporaryDir dir;
    // This is the scenario that reverseCamera() passes with exit code 0. The one difference is the
    // refused video service, so what changes in the outcome comes from that.
    const Run r = play("reverse-camera", dir, {"--fail-attach", "video"});
    // The scenario's camera expectations fail, and say so.
    QCOMPARE(r.exitCode, 1);
    // The line number in the message is matched as any digits, so the scenario can gain or lose
    // lines without breaking this test. The text after it is pinned to the end of the line.
    QVERIFY2(!r.errLines
                  .filter(QRegularExpression("reverse-camera.scn:\\d+: expected screen "
                                             "camera within 1 s, got parking$"))
                  .isEmpty(),
             qPrintable(r.errLines.join('\n')));
    // On a string list contains() compares whole entries, so the plug-in's log line must match to
    // the last character, unlike the filter above, which searches inside the lines.
    QVERIFY2(r.errLines.contains("[HMI][LOG_ERR] CACLib::registerCallBack(),m_app_v4l = 0"),
             qPrintable(r.errLines.join('\n')));
    QCOMPARE(r.state.value("controller").toObject().value("iCVBSStatus").toInt(), 0);
    QCOMPARE(r.state.value("hmi").toObject().value("screen").toString(), QStringLiteral("parking"));
}

// The rows are built before the temporary folder of a run exists, so BAD, GOOD and TMP stand in
// the arguments until refusedStart() puts real paths there. line is a fragment to be found inside
// the error line, which lets a row stop before wording that comes from the system. In the rows 64
// goes with wrong options, 65 with a scenario that cannot be used, 73 with an output that cannot
// be created, and 2 with a plug-in or screens folder that cannot be used.
void tst_HostRun::refusedStart_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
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
    // TMP becomes a folder that exists but holds just the two scenario files, so the host gets
    // past the "no such folder" check of the row above and has to look for the entry file.
    QTest::newRow("screens folder without its entry file")
        << QStringList{"--qml", "TMP"} << 2 << "has no Display.qml, the screens' entry file";
    QTest::newRow("state dump in a missing folder")
        << QStringList{"--dump-state", "/nonexistent/state.json"} << 73
        << "hmi-host: cannot write the state dump /nonexistent/state.json: no folder /nonexistent";
    QTest::newRow("state dump onto a folder")
        << QStringList{"--dump-state", QDir::tempPath()} << 73
        << "hmi-host: cannot write the state dump " + QDir::tempPath() + ": it is a folder";
    QTest::newRow("recording in a missing folder")
        << QStringList{"--record", "/nonexistent/session.scn"} << 73
        << "hmi-host: cannot write the recording /nonexistent/session.scn: ";
    // /dev/null is not a folder, so nothing can be created below it, not even by root. A path that
    // merely lacks permissions would behave differently when the tests run as root.
    QTest::newRow("screenshot folder under a file")
        << QStringList{"--screenshot-dir", "/dev/null/shots"} << 73
        << "hmi-host: cannot create the screenshot folder /dev/null/shots";
    QTest::newRow("recording over the scenario")
        << QStringList{"--scenario", "GOOD", "--record", "GOOD"} << 64
        << "hmi-host: --record and --scenario name the same file ";
    // The two paths differ as text but lead to the same file. A plain string comparison in the
    // host would miss this, and one output would overwrite the other.
    QTest::newRow("two outputs on one file")
        << QStringList{"--dump-state", "TMP/out", "--junit", "TMP/./out"} << 64
        << "hmi-host: --junit and --dump-state name the same file ";
    QTest::newRow("scenario is a folder")
        << QStringList{"--scenario", QDir::tempPath()} << 65
        << "hmi-host: cannot read scenario " + QDir::tempPath() + ": it is a folder";
}

void tst_HostRun::refusedStart() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QTemporaryDir dir;
    // The second line is the faulty one, which is why the row for BAD expects "bad.scn:2:" in the
    // message.
    const QString bad = writeFile(dir.filePath("bad.scn"), "0 reverse on\n1 fly away\n");
    const QString good = writeFile(dir.filePath("good.scn"), "0.1 end\n");
    QVERIFY(!bad.isEmpty() && !good.isEmpty());
    // BAD and GOOD must be the whole argument, while TMP is matched as a prefix so that "TMP/out"
    // turns into a path inside the folder. QFETCH made args a local copy, so the replacements do
    // not reach the row's data.
    args.replaceInStrings(QRegularExpression("^BAD$"), bad);
    args.replaceInStrings(QRegularExpression("^GOOD$"), good);
    args.replaceInStrings(QRegularExpression("^TMP"), dir.path());
    const Run r = runHost(QStringList{"--offscreen"} + args);
    QCOMPARE(r.exitCode, exitCode);
    // One clear line and nothing else.
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0].contains(line),
             qPrintable(r.errLines.join('\n')));
}

void tst_HostRun::parkingLastEvent() {
    // One side on says so; once both are on, the screen must not keep saying it.
    QTemporaryDir dir;
    // The rear comes on at 0.4 s, the front at 0.8 s and the end follows at 1.2 s. The gap leaves
    // time for the one-sided message to be set before the second side must replace it.
    const QString file =
        writeFile(dir.filePath("sides.scn"), "0.4 pdc rear on\n+0.4 pdc front on\n+0.4 end\n");
    QVERIFY(!file.isEmpty());
    const QString dump = dir.filePath("state.json");
    const Run r = runHost({"--offscreen", "--scenario", file, "--dump-state", dump}, dump);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject parking = r.state.value("hmi").toObject().value("parking").toObject();
    QCOMPARE(parking.value("frontState").toInt(), 1);
    QCOMPARE(parking.value("rearState").toInt(), 1);
    QCOMPARE(parking.value("lastEvent").toString(), QStringLiteral("both sides active"));
}

namespace {
// The defaults mean "not measured": an exitCode of -1 tells the caller that the host did not
// start, crashed or was killed for taking too long, and a peakKb of 0 that no memory sample was
// read.
struct Measured {
    qint64 wallMs = 0;
    qint64 peakKb = 0;
    int exitCode = -1;
    QJsonObject state;
};

// Runs the host and samples its peak resident memory (VmHWM) until it ends.
Measured measure(const QString& scenarioFile, const QString& dump) {
    Measured m;
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(HMI_HOST),
            {"--offscreen", "--scenario", scenarioFile, "--dump-state", dump});
    if (!p.waitForStarted())
        return m;
    // The path needs the process id, which QProcess knows once the child has started. /proc makes
    // this a Linux measurement.
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    // The timed wait doubles as the sampling interval: it returns false after 20 ms while the host
    // still runs, and true as soon as it ends. Memory gained after the last sample is not seen.
    while (!p.waitForFinished(20)) {
        // A host that hangs is stopped after a minute. The second wait lets the killed child end
        // before p is destroyed, and the exitCode of -1 makes the caller's check fail.
        if (clock.elapsed() > 60000) {
            p.kill();
            p.waitForFinished();
            return m;
        }
        // The file is opened anew for each sample, because the kernel produces its text when it is
        // read. If the open fails, the sample is skipped and the loop goes back to waiting.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // From "VmHWM:  51200 kB" mid(6) leaves "  51200 kB", trimming and splitting give "51200",
        // and that becomes the number. With no such line in a sample, the peak found earlier
        // stays.
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                m.peakKb = qMax(m.peakKb, line.mid(6).trimmed().split(' ').value(0).toLongLong());
        status.close();
    }
    m.wallMs = clock.elapsed();
    // QProcess has a meaningful exit code only after a normal exit, so a crash is turned into -1
    // and cannot be mistaken for success.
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
    // The file is closed when the lambda returns, so its text is on disk before measure() starts
    // the host. The scripts differ only in the number of frames; both end at 2.0 s, so start-up
    // and playing time largely cancel out in the comparison.
    auto write = [&](const QString& name, int frames) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("0.3 pdc rear on\n0.5 show parking\n");
        // Even frames send 40 and odd ones 80, so neighbouring frames differ. With 4,000 frames
        // the last index is 3999, which is odd, so 80 is the reading whose level must remain at
        // the end.
        for (int i = 0; i < frames; ++i)
            f.write(i % 2 == 0 ? "1.0 sensor rlm 40\n" : "1.0 sensor rlm 80\n");
        f.write("2.0 end\n");
        return f.fileName();
    };
    const Measured idle = measure(write("idle.scn", 0), dir.filePath("idle.json"));
    const Measured burst = measure(write("burst.scn", 4000), dir.filePath("burst.json"));
    QCOMPARE(idle.exitCode, 0);
    QCOMPARE(burst.exitCode, 0);
    const QString figures = QStringLiteral("idle %1 ms, %2 kB; burst %3 ms, %4 kB")
                                .arg(idle.wallMs)
                                .arg(idle.peakKb)
                                .arg(burst.wallMs)
                                .arg(burst.peakKb);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(burst.wallMs - idle.wallMs < 2000, qPrintable(figures));
#ifndef AC_SANITIZED
    // Without a sample from the idle run the difference would mean nothing, hence the test for
    // more than 0. The limit is 50 * 1024 = 51,200 kB. It is left out of builds with AC_SANITIZED,
    // while the time limit above holds in both kinds.
    QVERIFY2(idle.peakKb > 0 && burst.peakKb - idle.peakKb < 50 * 1024, qPrintable(figures));
#endif
    // Every frame got through: the last one's level is shown.
    const QJsonObject c = burst.state.value("controller").toObject();
    // These two values belong to the last reading, 80. A host that dropped the tail of the burst
    // and stopped at a 40 would be noticed here.
    QCOMPARE(c.value("iPDCZoneRLMStatus").toInt(), 2);
    QCOMPARE(c.value("iPDCZoneCStatus").toInt(), 13);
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
    // The folder is needed before the run, because in the screenshot row the old file to be
    // preserved lies at shots/cut.png. The other rows get it too, and the listing at the end
    // counts on that.
    QVERIFY(QDir(dir.path()).mkpath("shots"));
    const QString scn = dir.filePath("many.scn");
    // The readings run from 100 to 199, so neighbours differ and give the recording plenty to
    // write. They add 100 lines of 21 bytes to the scenario, about twice the 1024 given to runHost
    // as the limit.
    QByteArray text = "0 sensor fl 200\n";
    for (int i = 0; i < 100; ++i)
        text += "+0.005 sensor fl " + QByteArray::number(100 + i) + '\n';
    text += "+0.1 screenshot cut\n+0.1 end\n";
    const QString path = dir.filePath(target);
    QVERIFY(!writeFile(scn, text).isEmpty() && !writeFile(path, "old\n").isEmpty());
    // --screenshot-dir takes the folder, while target names the picture inside it. For the other
    // two options the value is the output file itself.
    const QString value = option == "--screenshot-dir" ? dir.filePath("shots") : path;
    // No dump path is given to runHost, not even in the state dump row: there the file must still
    // hold the old text, which is not JSON.
    const Run r = runHost({"--offscreen", "--scenario", scn, option, value}, QString(), 1024);
    const QStringList own = r.errLines.filter(QRegularExpression("^hmi-host: "));
    // QString(line) makes a copy because replace() changes the string in place. Comparing whole
    // lists demands exactly one line from the host; lines without its prefix, such as those of the
    // plug-in, were filtered out above.
    QCOMPARE(own, QStringList{QString(line).replace("<file>", path).replace("<scn>", scn)});
    QCOMPARE(r.exitCode, 74);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old\n"));
    // Nothing else left behind.
    const bool shot = option == "--screenshot-dir";
    // A half-written or temporary file left by the host would show up as an extra name. In the
    // screenshot row the target lies under shots, so it is expected in the second listing instead
    // of this one.
    QStringList files = {"many.scn", "shots"};
    if (!shot)
        files << target;
    // entryList() returns the names sorted, but session.scn was appended after shots although it
    // sorts before it. Without this step the recording row would fail on order alone.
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
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QProcess p;
    // waitForReadyRead() watches the current read channel, which is standard output by default.
    // The line awaited below comes on standard error, so the loop would otherwise sleep through
    // it.
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--scenario", fifo, "--dump-state", dump});
    QByteArray err;
    QElapsedTimer t;
    t.start();
    // The loop ends at the first complete line, after 20 s, or when the host is gone, so a broken
    // host fails the comparison below instead of hanging the test.
    while (!err.contains('\n') && t.elapsed() < 20000 && p.state() != QProcess::NotRunning)
        if (p.waitForReadyRead(500))
            err += p.readAllStandardError();
    QCOMPARE(QString::fromUtf8(err),
             "hmi-host: waiting for the scenario from the pipe " + fifo + "\n");
    QFile w(fifo);
    // Opening a pipe for writing blocks until something has it open for reading, so this has to
    // come after the host has said that it waits. Writing earlier would also spoil the case being
    // tested.
    QVERIFY(w.open(QIODevice::WriteOnly));
    QVERIFY(w.write("0 show parking\n+0.2 end\n") > 0);
    // Closing the last writer is what gives the reader its end of file; until then the host could
    // not tell whether more lines were coming.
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
    // The end lies a minute away, so the session is certainly under way when the signal comes. The
    // wait after the signal is 30 s, so a host that ignored it would fail the test rather than
    // pass by reaching its own end.
    QVERIFY(!writeFile(scn, "0 sensor fl 40\n+60 end\n").isEmpty());
    QProcess p;
    p.setReadChannel(QProcess::StandardError);
    p.start(QStringLiteral(HMI_HOST), {"--offscreen", "--scenario", scn, "--record", recording});
    // The plug-in's first lines come once the session is set up.
    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (!err.contains("[HMI]") && t.elapsed() < 20000 && p.state() != QProcess::NotRunning)
        if (p.waitForReadyRead(500))
            err += p.readAllStandardError();
    QVERIFY2(err.contains("[HMI]"), err.constData());
    // On Unix terminate() sends SIGTERM. A process that does not handle it dies from the signal,
    // which QProcess reports as a crash, so the NormalExit check below shows that the host caught
    // it and shut down by itself.
    p.terminate();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The closing "end" line is written even though the scenario never got to its own. The size
    // test comes first and so also keeps last() from being called on an empty list.
    QVERIFY2(lines.size() >= 3 && lines.contains("0.000 sensor fl 40") &&
                 lines.last().endsWith(" end"),
             qPrintable(lines.join('\n')));
}

void tst_HostRun::windowRuntimeFolder() {
    // A window (here on Qt's minimal platform) without $XDG_RUNTIME_DIR, as
    // over ssh or in a container: Qt gets the host's private runtime folder
    // rather than making one up with a warning.
    QTemporaryDir dir;
    const QString scn = writeFile(dir.filePath("short.scn"), "0.3 end\n");
    QVERIFY(!scn.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "minimal");
    env.insert("QT_QUICK_BACKEND", "software");
    // The private runtime folder is made under the temporary path, so this puts it where the test
    // can look for it and where QTemporaryDir removes it afterwards.
    env.insert("TMPDIR", dir.path());
    QProcess p;
    p.setProcessEnvironment(env);
    // Unlike the other runs here, this one goes without --offscreen, because it is the window path
    // that needs a runtime folder. --exit-at-end makes the host leave when the short scenario is
    // over.
    p.start(QStringLiteral(HMI_HOST), {"--scenario", scn, "--exit-at-end"});
    const Run r = finished(p);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QVERIFY2(r.errLines.filter("XDG_RUNTIME_DIR").isEmpty(), qPrintable(r.errLines.join('\n')));
    const QFileInfo folder(dir.filePath(QStringLiteral("hmi-host-runtime-%1").arg(::getuid())));
    QVERIFY(folder.isDir());
    // Qt keeps permissions as one hex digit per class, with group and others in the last two. The
    // mask 0x0077 picks their read, write and execute bits, and none of them may be set.
    QCOMPARE(folder.permissions() & 0x0077, QFile::Permissions());
}

// No application object is created. The tests drive QProcess through its blocking waits, which
// work without an event loop.
QTEST_APPLESS_MAIN(tst_HostRun)
#include "tst_host_run.moc"
