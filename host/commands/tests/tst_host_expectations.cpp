// hmi-host running scenarios with expect lines: those that hold and fail with
// their messages and JUnit report, --fail-fast, lines refused before the run,
// ramps played back and recorded, calls and writes checked against the running
// controller.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "host_bench.h"

using namespace bench;

// Runs the hmi-host program on scenario files and judges it from outside: by its exit code, its
// error lines, its JUnit report, its state dump and its recording. Some tests play ready fixtures,
// others write a short scenario into a temporary folder. host() runs one to its end before
// anything is compared, while endCancelsPendingExpect keeps a LiveHost going and talks to it over
// a socket. Exit code 0 goes with a run whose expectations hold, 1 with a failed expectation, 65
// with a line refused before the run. The tests share no state.
class tst_HostExpectations : public QObject {
    Q_OBJECT
private slots:
    void expectationsHold();
    void expectationsFail();
    void failFast();
    void endCancelsPendingExpect();
    void refusedExpect_data();
    void refusedExpect();
    void rampPlaysBack();
    void interfaceLines_data();
    void interfaceLines();
};

// Checks silence as well as success: a host that printed a complaint and still ended with 0 would
// fail here. The 19 cases belong to the expect-pass fixture, so the number changes with its expect
// lines.
void tst_HostExpectations::expectationsHold() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const Run r = host({"--scenario", fixture("expect-pass"), "--junit", junit});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QVERIFY2(hostLines(r.errLines).isEmpty(), qPrintable(r.errLines.join('\n')));
    const Report report = readJUnit(junit);
    // Has to come before the counts: value() gives 0 for a key that is absent, so an unreadable
    // report would seem to have no failures and nothing skipped.
    QVERIFY(report.parsed);
    QCOMPARE(report.counts.value("failures"), 0);
    QCOMPARE(report.counts.value("skipped"), 0);
    QCOMPARE(report.counts.value("tests"), 19);
    QVERIFY2(report.cases.contains("expect frame 1882 01 01 * 01 0f ..."),
             qPrintable(report.cases.join('\n')));
}

void tst_HostExpectations::expectationsFail() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const QString file = fixture("expect-fail");
    const Run r = host({"--scenario", file, "--junit", junit});
    QCOMPARE(r.exitCode, 1);
    const QString at = "hmi-host: " + file + ':';
    // These are beginnings, compared with startsWith below. The third stops after "seen: " and
    // leaves the list of signals open. The second is a mismatch in one byte: 05 was wanted in
    // third place and 04 came.
    const QStringList expected = {
        at + "3: expected iBlowerStatus 5 within 1 s, got 4",
        at + "4: expected frame 1882 01 01 05 ... within 1 s, got 01 01 04 01 0f 01 01 01 01 ff "
             "ff 01 01 01 01 0f 0f 01 00 00 00 00 00 00 00",
        at + "6: expected signal pdcOff within 0.3 s, got no pdcOff; seen: ",
        at + "8: expected iPDCZoneRLMStatus 3 within 0 s, got 0"};
    const QStringList got = hostLines(r.errLines);
    // Ends the test on a missing or extra line, so got[i] in the loop stays inside the list.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(got[i].startsWith(expected[i]), qPrintable(got[i] + "\n  wanted " + expected[i]));
    // The run went on after the failures: the last expectation held.
    const Report report = readJUnit(junit);
    QVERIFY(report.parsed);
    QCOMPARE(report.counts.value("tests"), 5);
    QCOMPARE(report.counts.value("failures"), 4);
    QCOMPARE(report.counts.value("errors"), 0);
    QCOMPARE(report.cases.last(), QStringLiteral("expect screen parking"));
    // A failed case reads as its expect text, then ": failure: ", then the message that also went
    // to the error output, here without the hmi-host prefix.
    QVERIFY2(report.cases.first().startsWith("expect iBlowerStatus 5: failure: " + file +
                                             ":3: expected iBlowerStatus 5 within 1 s, got 4"),
             qPrintable(report.cases.first()));
}

// Plays the same fixture as expectationsFail, so the difference comes from --fail-fast: one error
// line instead of four. The expectations not reached stay in the report as skipped, and the sum
// still fits: 1 failed + 4 skipped = 5.
void tst_HostExpectations::failFast() {
    QTemporaryDir dir;
    const QString junit = dir.filePath("report.xml");
    const Run r = host({"--scenario", fixture("expect-fail"), "--junit", junit, "--fail-fast"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(hostLines(r.errLines).size(), 1);
    // The first expectation fails at its 1 s deadline, so a run that stops there ends at one
    // second and a fraction. The text breaks off after the point to leave that fraction open.
    QVERIFY(r.out.contains("finished after 1."));
    const Report report = readJUnit(junit);
    QCOMPARE(report.counts.value("tests"), 5);
    QCOMPARE(report.counts.value("failures"), 1);
    QCOMPARE(report.counts.value("skipped"), 4);
}

// A scenario ended while one of its expectations waits: the expectation ends
// with it, and does not fail later at its deadline, when there is no
// scenario left for it to hold up.
void tst_HostExpectations::endCancelsPendingExpect() {
    QTemporaryDir dir;
    const QString file = writeFile(dir, "waits.scn", "+0 expect signal cvbsStatusOn within 2\n");
    const QString junit = dir.filePath("report.xml");
    const QString socket = dir.filePath("hmi.sock");
    // The host has to be alive and reachable over the socket, because the scenario is ended from
    // outside while its expect line is still open.
    LiveHost live(socket, {"--scenario", file, "--junit", junit});
    QVERIFY(live.ready());
    RawClient c;
    QVERIFY(c.connect(socket));
    QTest::qWait(200); // the scenario's expect is waiting
    QCOMPARE(c.command("end"), QStringLiteral("ok"));
    // 200 ms and 2500 ms together lie past the 2 s deadline. Quitting sooner would end the host
    // before a late failure could show, and the test would prove nothing.
    QTest::qWait(2500); // past its deadline
    QCOMPARE(c.command("quit"), QStringLiteral("ok"));
    const Run r = live.wait();
    QVERIFY2(r.errLines.filter("cvbsStatusOn").isEmpty(), qPrintable(r.errLines.join('\n')));
    const QStringList waited = readJUnit(junit).cases.filter("cvbsStatusOn");
    // The expectation that was cut off is reported once, neither dropped nor repeated. The check
    // also keeps waited[0] valid.
    QCOMPARE(waited.size(), 1);
    QVERIFY2(waited[0].contains(": skipped: "), qPrintable(waited[0]));
}

// The column line holds the message from the colon after the file name on, so it opens with the
// number of the scenario line, 2 where a valid line stands above the bad one. QByteArray is
// spelled out for text because Qt Test stores a bare literal as a QString.
void tst_HostExpectations::refusedExpect_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("no value") << QByteArray("0.1 reverse on\n0.2 expect iCVBSStatus\n")
                              << ":2: expect iCVBSStatus: give one value";
    QTest::newRow("frame byte not hex")
        << QByteArray("0.2 expect frame 1882 01 0g\n")
        << ":1: expect frame: '0g' is not a byte (two hex digits or *)";
    QTest::newRow("bad deadline") << QByteArray("0.2 expect screen camera within soon\n")
                                  << ":1: expect: within takes seconds from 0 to 3600, not 'soon'";
    QTest::newRow("unknown screen") << QByteArray("0.2 expect screen radio\n")
                                    << ":1: expect screen: 'radio' is not a screen the display "
                                       "declares (climate|parking|camera|surround|system)";
    QTest::newRow("unknown property")
        << QByteArray("0.2 expect iNoSuchStatus 1\n")
        << ":1: expect: the controller has no property or get query named 'iNoSuchStatus'";
    QTest::newRow("unknown signal") << QByteArray("0.1 reverse on\n0.2 expect signal pdcOnn\n")
                                    << ":2: expect signal: the controller has no signal named "
                                       "'pdcOnn'";
    QTest::newRow("unknown vehicle value")
        << QByteArray("0.2 expect vehicle gear 1\n")
        << ":1: expect vehicle: no value named 'gear' (the names of the state dump's vehicle "
           "section)";
    QTest::newRow("ramp of a host command")
        << QByteArray("0.2 ramp show 1 2 1\n") << ":1: ramp works on vehicle commands, not 'show'";
    // From 250 to 260 in 1 s makes steps of 1 every 0.1 s: 251, 252 and so on. The message names
    // 256, the first step past 255, and not the end value 260, so the values in between are
    // checked too.
    QTest::newRow("ramp out of range") << QByteArray("0.2 ramp climate blower 250 260 1\n")
                                       << ":1: ramp: climate: '256' is not a number from 0 to 255";
}

void tst_HostExpectations::refusedExpect() {
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString file = writeFile(dir, "bad.scn", text);
    const QString dump = dir.filePath("state.json");
    // The dump is asked for so that its absence at the end means something; without the option
    // there would be no file either way.
    const Run r = host({"--scenario", file, "--dump-state", dump});
    QCOMPARE(r.exitCode, 65);
    const QStringList own = hostLines(r.errLines);
    QVERIFY2(own.size() == 1 && own[0].startsWith("hmi-host: " + file + line),
             qPrintable(r.errLines.join('\n')));
    // Refused before the scenario plays: no state dump of a run.
    QVERIFY(!QFile::exists(dump));
}

// Records a scenario with two overlapping ramps, plays the recording and compares the two state
// dumps. The first ramp lasts from 0.1 to 1.1 s and the second from 0.4 to 0.9 s, so the steps of
// both mix in the recording.
void tst_HostExpectations::rampPlaysBack() {
    QTemporaryDir dir;
    const QString scenario = writeFile(dir, "ramp.scn",
                                       "0.1 pdc rear on\n"
                                       "+0 ramp sensor rlm 150 20 1.0\n"
                                       "+0.3 ramp climate drivertemp 40 50 0.5\n"
                                       "+0 expect iPDCZoneRLMStatus 4 within 3\n"
                                       "+0 expect vehicle climate[9] 50 within 2\n");
    const QString recording = dir.filePath("rec.scn");
    const QString first = dir.filePath("first.json");
    Run r = host({"--scenario", scenario, "--record", recording, "--dump-state", first});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QFile f(recording);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Steps of 1 cm would come every 7.7 ms: the ramp steps every 0.1 s instead.
    const QStringList sensor = lines.filter(" sensor rlm ");
    // 150 to 20 in 1 s is 10 steps of 13, which makes 11 commands with the start value. The
    // endings show that single sensor commands are recorded: the ramp line itself would end in its
    // duration.
    QVERIFY2(sensor.size() == 11 && sensor.first().endsWith(" 150") &&
                 sensor.last().endsWith(" 20"),
             qPrintable(sensor.join('\n')));
    // 10 half degrees over 0.5 s: steps of 2, every 0.1 s.
    QCOMPARE(lines.filter(" climate drivertemp ").size(), 6);

    const QString again = dir.filePath("again.json");
    r = host({"--scenario", recording, "--dump-state", again});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QJsonObject a = readJson(first), b = readJson(again);
    // A section has to be filled as well as equal. One absent from both dumps would give the same
    // undefined value twice, and the comparison alone would pass.
    for (const char* section : {"controller", "queries", "hmi", "vehicle"})
        QVERIFY2(!a.value(section).toObject().isEmpty() && a.value(section) == b.value(section),
                 section);
}

// An empty message goes with exit code 0 and means that no error line may appear. Otherwise the
// message opens with the number of the scenario line it is about, which is why some rows put a
// valid line first.
void tst_HostExpectations::interfaceLines_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // the start of the one error line, after FILE:
    // Calls and writes, checked against the running controller before anything runs.
    QTest::newRow("call") << "+0 call setAdjustmentPageStatus\n"
                             "+0 expect getAdjustmentPageStatus 0\n"
                          << 0 << "";
    QTest::newRow("call with text for a number")
        << "+0 call setCCUControlSwitch on\n"
        << 65
        << "1: call: setCCUControlSwitch: argument 1 (int ccuState): 'on' is not a whole number";
    // 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become 0 and look like a
    // valid int, so the range has to be checked before the value is narrowed.
    QTest::newRow("call out of range")
        << "+0 reverse on\n+0 call setCCUControlSwitch 4294967296\n"
        << 65
        << "2: call: setCCUControlSwitch: argument 1 (int ccuState): '4294967296' is out of the "
           "range of int (-2147483648 to 2147483647)";
    QTest::newRow("call with too many arguments")
        << "+0 call getPDCInfo 1\n"
        << 65 << "1: call: getPDCInfo takes 0 argument(s), not 1";
    QTest::newRow("set") << "+0 set iBlowerStatus 5\n+0 expect iBlowerStatus 5 within 2\n"
                         << 0 << "";
    QTest::newRow("set a read-only property") << "+0 set iCVBSStatus 1\n"
                                              << 65 << "1: set: 'iCVBSStatus' is read-only";
    // An invokable's result for given arguments.
    QTest::newRow("expect a call's result") << "+0 expect headerTouchCheck(10, 20) 1\n" << 0 << "";
    QTest::newRow("expect a call's other result")
        << "+0 expect headerTouchCheck(10, 20) 2 within 0.1\n"
        << 1 << "1: expected headerTouchCheck(10, 20) 2 within 0.1 s, got 1";
    QTest::newRow("expect a call that does not fit")
        << "+0 expect headerTouchCheck(10) 1\n"
        << 65 << "1: expect: headerTouchCheck takes 2 argument(s), not 1";
    // Order and absence.
    QTest::newRow("signals in order")
        << "+0.1 pdc rear on\n+0 expect signals pdcOn pdcchange exactly\n"
        << 0 << "";
    QTest::newRow("signals out of order")
        << "+0.1 pdc rear on\n+0 expect signals pdcchange pdcOn exactly within 0.2\n"
        << 1 << "2: expected signals pdcchange pdcOn exactly within 0.2 s, got ";
    QTest::newRow("no signal") << "+0.1 pdc rear on\n+0 expect no signal pdcError for 0.2\n"
                               << 0 << "";
    QTest::newRow("a signal that must not come")
        << "+0.1 pdc rear on\n+0 expect no signal pdcOn for 0.2\n"
        << 1 << "2: expected no signal pdcOn for 0.2, got pdcOn";
    QTest::newRow("no frame") << "+0 expect no frame 1882 for 0.2\n" << 0 << "";
    // Setting iACStatus makes one 1882 frame go out. This gives the row above its worth: no frame
    // was reported there because none was sent, not because frames go unseen.
    QTest::newRow("a frame that must not go")
        << "+0 set iACStatus 2\n+0 expect no frame 1882 for 0.2\n"
        << 1 << "2: expected no frame 1882 for 0.2, got 1 frame(s) 1882 sent";
    QTest::newRow("error count") << "+0.1 read-fault 1954 error -5\n+0 call ignitionSlot\n"
                                    "+0 expect error *ret = -5 count 1\n"
                                 << 0 << "";
    // The failed read brings three error lines, of which one matches the text. count is held
    // against the matching ones, so 2 is not met although three lines came.
    QTest::newRow("error count differs")
        << "+0.1 read-fault 1954 error -5\n+0 call ignitionSlot\n"
           "+0 expect error *ret = -5 count 2 within 0.2\n"
        << 1
        << "3: expected error *ret = -5 count 2 within 0.2 s, got 1 matching of 3 error line(s)";
    QTest::newRow("no error") << "+0 call ignitionSlot\n+0 expect no error *ret = -5\n" << 0 << "";
    QTest::newRow("an error that must not come")
        << "+0.1 read-fault 1954 error -5\n+0 call ignitionSlot\n+0 expect no error *ret = -5\n"
        << 1 << "3: expected no error *ret = -5, got 1 matching of 3 error line(s)";
    // The look-back point moves past the expect lines once another command runs;
    // expect lines in a row look back to the same point.
    QTest::newRow("look-back after another command")
        << "+0.1 pdc rear on\n+0.2 expect signal pdcOn count 1\n+0 climate ac 0\n"
           "+0.2 expect signal pdcOn count 0\n"
        << 0 << "";
    // The third expect counts the same pdcOn as the first: looking at a signal does not use it up,
    // and the pdcchange check in between does not move the look-back point.
    QTest::newRow("consecutive expects share the look-back point")
        << "+0.1 pdc rear on\n+0.2 expect signal pdcOn count 1\n+0 expect signal pdcchange 1 0\n"
           "+0 expect signal pdcOn count 1\n"
        << 0 << "";
    // What the plug-in said while it started, before the host held it.
    QTest::newRow("start-up signals") << "0 reverse on\n+0.1 expect signal cvbsStatusOn count 1\n"
                                      << 0 << "";
    // The vehicle misbehaving on cue.
    QTest::newRow("a notification at the limit")
        << QStringLiteral("+0.1 notify 1576 9%1\n+0 expect signal lineToolVer 9\n")
               .arg(QString(" 0").repeated(63))
        << 0 << "";
    // 9 and 64 zeros make 65 bytes. The row above has 63 zeros and so sits exactly on the limit of
    // 64.
    QTest::newRow("a notification past the limit")
        << QStringLiteral("+0 notify 1576 9%1\n").arg(QString(" 0").repeated(64)) << 65
        << "1: notify: a notification carries at most 64 payload bytes, not 65";
    QTest::newRow("a short read") << "+0.1 read-fault 1924 short 4\n+0 call getPDCInfo\n"
                                  << 0 << "";
    // TIMES reads fail, and the one after them answers.
    QTest::newRow("a read fault for three reads")
        << "+0.1 read-fault 1954 error -5 3\n+0 call ignitionSlot\n+0 call ignitionSlot\n"
           "+0 call ignitionSlot\n+0 call ignitionSlot\n+0 expect error *ret = -5 count 3\n"
        << 0 << "";
    QTest::newRow("a read fault of result 0")
        << "+0 read-fault 1924 error 0\n"
        << 65 << "1: read-fault: error 0 is a good read; give another code";
    QTest::newRow("an expectation on what returns nothing")
        << "+0 expect getACInfo() 1\n"
        << 65 << "1: expect: getACInfo returns nothing";
    QTest::newRow("a read fault of no kind")
        << "+0 read-fault 1924 slow 4\n"
        << 65 << "1: read-fault: 'slow' is not error|short|off";
    QTest::newRow("video and clamp out of turn")
        << "+0.1 video-notify 2 1\n+0 expect signal cvbsStatusOn\n+0 clamp-notify off\n"
           "+0 expect getIgnitionDate 0\n"
        << 0 << "";
    QTest::newRow("a video status past a byte")
        << "+0.1 video-notify 2 256\n"
        << 65 << "1: video-notify: '256' is not a number from 0 to 255";
    QTest::newRow("a clamp state of no name")
        << "+0.1 clamp-notify sideways\n"
        << 65
        << "1: clamp-notify: 'sideways' is neither off|acc|on|crank nor a number from 0 to 255";
    // The same linetool 9 is sent twice: with core detached it raises no signal, after the return
    // it does. The 0.2 s before the first check give a signal that should not come the time to
    // arrive, or its absence would mean little.
    QTest::newRow("a service away and back")
        << "+0.1 service core detach\n+0 linetool 9\n+0.2 expect no signal lineToolVer\n"
           "+0 service core back\n+0 linetool 9\n+0 expect signal lineToolVer 9\n"
        << 0 << "";
    QTest::newRow("a service of no name") << "+0 service radio detach\n"
                                          << 65 << "1: service: 'radio' is not core|video|common";
}

void tst_HostExpectations::interfaceLines() {
    QFETCH(QString, scenario);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = writeFile(dir, "interface.scn", scenario.toUtf8());
    const Run r = host({"--scenario", file});
    QCOMPARE(r.exitCode, exitCode);
    const QStringList got = hostLines(r.errLines);
    // Rows that should run through end here, since there is no message to compare.
    if (message.isEmpty()) {
        QVERIFY2(got.isEmpty(), qPrintable(got.join('\n')));
        return;
    }
    QCOMPARE(got.size(), 1);
    const QString wanted = "hmi-host: " + file + ':' + message;
    QVERIFY2(got[0].startsWith(wanted), qPrintable(got[0] + "\n  wanted " + wanted));
}

// Qt Test runs on a QCoreApplication here: qWait gets its event loop, and the test program itself
// needs no display.
QTEST_GUILESS_MAIN(tst_HostExpectations)
#include "tst_host_expectations.moc"
