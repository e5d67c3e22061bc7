// hmi-host with the screens of a folder: the export of the built-in ones, the
// reload on every change, errors shown in the window, and the QML debugger.

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "host_run.h"

using namespace hostrun;

namespace {

// text with line inserted before the closing brace of its root object; *lineNo
// gets the line's number.
QString withLine(const QString& text, const QString& line, int* lineNo = nullptr) {
    // The last closing brace is the root object's, so what follows it, such as a final newline,
    // stays behind it. The text must hold a closing brace.
    const int brace = text.lastIndexOf('}');
    QString head = text.left(brace);
    // A brace that shares its line with other code gets a line break before it, so the inserted
    // text stands on a line of its own and the count below is right.
    if (!head.endsWith('\n'))
        head += '\n';
    // Lines count from 1: with "Item {\n" before the brace there is one line break, and the new
    // line is number 2. qmlReloadError needs this number for the position in the error message.
    if (lineNo != nullptr)
        *lineNo = head.count('\n') + 1;
    return head + line + '\n' + text.mid(brace);
}

// The marker covers 200 x 100 = 20000 pixels at its own size, and the tests ask for more than
// 10000. The high z lifts it above siblings with a lower one, so that a loaded edit shows on
// whatever screen is up.
const char kMarker[] = "    Rectangle { width: 200; height: 100; color: \"#ff00ff\"; z: 100 }";

// Pixels of the marker's colour in the display part of a window screenshot.
int markerPixels(const QString& path) {
    // A file that cannot be read gives a null image of size 0 x 0: the loops do not run and the
    // count is 0.
    const QImage image(path);
    int n = 0;
    // The display takes the top left 800 x 480 of the window. qMin keeps pixel() inside a smaller
    // picture. The colour must match exactly, with full alpha, so blended edge pixels do not
    // count.
    for (int y = 0; y < qMin(480, image.height()); ++y)
        for (int x = 0; x < qMin(800, image.width()); ++x)
            n += image.pixel(x, y) == qRgb(0xff, 0x00, 0xff);
    return n;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot with the suffix _data fills the table of
// rows for the test of the same name. The class has no fields: each test works in a temporary
// folder of its own and starts its own host processes, so the tests do not depend on their order.
class tst_HostScreens : public QObject {
    Q_OBJECT
private slots:
    void qmlExport();
    void qmlReload();
    void qmlReloadError();
    void cutQmlCache();
    void qmlReloadEdits_data();
    void qmlReloadEdits();
    void qmlDebugger();
    void windowPicture_data();
    void windowPicture();
    void screenshotFileHoldsThePicture_data();
    void screenshotFileHoldsThePicture();
    void ownScreensOnVirtualTime_data();
    void ownScreensOnVirtualTime();
    void ownScreenPicture_data();
    void ownScreenPicture();
    void screensWritesCounted_data();
    void screensWritesCounted();
};

// Exports three times: into a new folder, into the same one again, and into another under a
// file-size limit. The first export is the reference for the files the third one leaves.
void tst_HostScreens::qmlExport() {
    QTemporaryDir dir;
    const QString screens = dir.filePath("screens");
    Run r = runHost({"--export-qml", screens});
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QVERIFY2(r.out.contains("run hmi-host --qml " + screens), qPrintable(r.out));
    const QStringList files = QDir(screens).entryList(QDir::Files);
    for (const char* f : {"Display.qml", "qmldir", "Theme.qml", "ClimateScreen.qml", "PdcView.qml"})
        QVERIFY2(files.contains(f), qPrintable(files.join(' ')));
    // The host's own window and vehicle panel are not screens.
    for (const char* f : {"main.qml", "VehiclePanel.qml", "SignalLog.qml"})
        QVERIFY2(!files.contains(f), qPrintable(files.join(' ')));
    QCOMPARE(readText(screens + "/Display.qml").isEmpty(), false);

    // A second export would overwrite the first one's work: refused in one line.
    r = runHost({"--export-qml", screens});
    // The refused export and the one cut short by the limit end with the same exit code; the error
    // line tells them apart.
    QCOMPARE(r.exitCode, 73);
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0].contains("exists already"),
             qPrintable(r.errLines.join('\n')));

    // Under a file-size limit the export stops at the first file it cannot
    // write whole: one line, and every file it leaves is whole.
    const QString cut = dir.filePath("cut");
    r = runHost({"--export-qml", cut}, QString(), 4096);
    QCOMPARE(r.exitCode, 73);
    // The ending is the system's own text for a write beyond the file-size limit. The host must
    // live to print it: by default the signal that comes with such a write ends the process.
    QVERIFY2(r.errLines.size() == 1 && r.errLines[0].endsWith(": File too large"),
             qPrintable(r.errLines.join('\n')));
    const QStringList left = QDir(cut).entryList(QDir::Files);
    // Fewer files than the full export shows that the limit did stop it. Otherwise the comparison
    // below would say nothing about a file cut short.
    QVERIFY(left.size() < files.size());
    for (const QString& f : left)
        QCOMPARE(readText(cut + '/' + f), readText(screens + '/' + f));
}

// The test and the host run side by side. Waiting for lines of the host's output puts the edit
// after the first screenshot, and the scenario's pauses leave time for the reload before the
// second.
void tst_HostScreens::qmlReload() {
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
    LiveHost host({"--offscreen", "--qml", screens, "--scenario", scn.fileName(),
                   "--screenshot-dir", dir.filePath("shots"), "--dump-state", dump});
    QVERIFY2(host.waitForOut("screens loaded " + entry), qPrintable(host.output()));
    // The edit has to wait for this line: saved earlier, the marker could already be in the first
    // screenshot, which must hold none of it.
    QVERIFY2(host.waitForOut("before.png"), qPrintable(host.output()));
    QVERIFY(saveText(entry, withLine(original, kMarker)));
    QVERIFY2(host.waitForOut("screens reloaded " + entry), qPrintable(host.output()));
    // An editor's swap and backup files are no reason to reload.
    QVERIFY(saveText(screens + "/.Display.qml.swp", "swap"));
    QVERIFY(saveText(screens + "/Display.qml~", original));
    QCOMPARE(host.finish(), 0);

    QCOMPARE(markerPixels(dir.filePath("shots/before.png")), 0);
    QVERIFY(markerPixels(dir.filePath("shots/after.png")) > 10000);
    const QJsonObject state = QJsonDocument::fromJson(readText(dump).toUtf8()).object();
    const QJsonObject s = state.value("screens").toObject();
    // One load at the start and one for the edit. Had the swap or the backup file caused a reload,
    // this would be 3.
    QCOMPARE(s.value("loads").toInt(), 2);
    QCOMPARE(s.value("failures").toInt(), 0);
    QCOMPARE(state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
    QCOMPARE(state.value("vehicle").toObject().value("reverse").toBool(), true);
    QCOMPARE(state.value("controller").toObject().value("iCVBSStatus").toInt(), 1);
    // Nothing complained on the way: no QML warnings from the screens that went.
    QVERIFY2(!host.err().contains("qml"), qPrintable(host.err()));
}

// Runs the host twice on one cache folder: the first run fills it, then the test shortens the
// cached files, and the second run must still end normally with the default settings.
void tst_HostScreens::cutQmlCache() {
    QTemporaryDir dir;
    QFile scn(dir.filePath("short.scn"));
    QVERIFY(scn.open(QIODevice::WriteOnly) && scn.write("0.3 end\n") > 0);
    scn.close();
    // Screens from a folder, which Qt compiles at the start and caches when asked.
    const QString screens = dir.filePath("screens");
    QCOMPARE(runHost({"--export-qml", screens}).exitCode, 0);
    // Runs the host with the given value of QML_DISABLE_DISK_CACHE; an empty one leaves the
    // variable unset. The result is the exit code, or -1 after a crash, when the exit code means
    // nothing.
    auto run = [&](const QByteArray& cache) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both runs get the same cache folder inside the temporary one, so the second would find
        // the first one's files, and the user's own cache is not touched.
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        // A value from the environment of the test itself must not reach the host, or the run
        // without an argument would not show the host's own default.
        env.remove("QML_DISABLE_DISK_CACHE");
        if (!cache.isEmpty())
            env.insert("QML_DISABLE_DISK_CACHE", cache);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(HMI_HOST),
                {"--offscreen", "--qml", screens, "--scenario", scn.fileName()});
        if (!p.waitForFinished(60000))
            p.kill();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // A run that asks for the cache fills it; a full disk would cut its files.
    QCOMPARE(run("0"), 0);
    int cut = 0;
    QDirIterator it(dir.filePath("cache"), {"*.qmlc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Half the file, but at most 2000 bytes: one of 3000 bytes is cut to 1500, one of 10000 to
        // 2000. The start of the file stays, as after a write that broke off.
        QVERIFY(f.resize(qMin<qint64>(f.size() / 2, 2000)));
        ++cut;
    }
    // Without a cached file to cut, the second run would pass and prove nothing.
    QVERIFY(cut > 0);
    // The host's own runs never read it.
    QCOMPARE(run(QByteArray()), 0);
}

void tst_HostScreens::qmlReloadEdits_data() {
    // The same edits run under different spellings of the path. A rule that skips hidden files
    // must look at the file's name and not at the folders above it, and a path that is not in its
    // shortest form must still be followed.
    QTest::addColumn<QString>("folder"); // below the test's folder
    QTest::newRow("plain") << "screens";
    QTest::newRow("hidden folder in the path") << ".config/screens";
    QTest::newRow("dot-dot in the path") << "x/../screens";
}

void tst_HostScreens::qmlReloadEdits() {
    QFETCH(QString, folder);
    QTemporaryDir dir;
    const QString screens = dir.filePath(folder);
    // The system resolves x/../screens through x, so x must exist before the export. The other
    // rows do not use it.
    QVERIFY(QDir().mkpath(dir.filePath("x")));
    QCOMPARE(runHost({"--export-qml", screens}).exitCode, 0);
    const QString entry = screens + "/Display.qml";
    const QString original = readText(entry);
    QFile scn(dir.filePath("long.scn"));
    // Long enough for all the edits; the test does not wait for this end.
    QVERIFY(scn.open(QIODevice::WriteOnly) && scn.write("60 end\n") > 0);
    scn.close();
    LiveHost host({"--offscreen", "--qml", screens, "--scenario", scn.fileName()});
    QVERIFY2(host.waitForOut("screens loaded "), qPrintable(host.output()));
    // An editor's swap and backup files, the first thing after the start: no reload.
    QVERIFY(saveText(screens + "/.Display.qml.swp", "swap"));
    QVERIFY(saveText(screens + "/Display.qml~", original));
    QVERIFY(saveText(screens + "/#Display.qml#", original));
    // Gives a wrong reload time to show up in the output, where the count at the end of the test
    // would find it.
    QTest::qWait(1000);
    // Saved by a rename, then edited in place: each reloads.
    QVERIFY(saveText(entry, withLine(original, kMarker)));
    QVERIFY2(host.waitForOutCount("screens reloaded ", 1), qPrintable(host.output()));
    // Writes into the existing file, while a save by rename puts a new file in its place. An edit
    // in place after a rename shows that the host follows the new file and not the one that went.
    auto inPlace = [&](const QString& text) {
        QFile f(entry);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0 &&
               f.flush();
    };
    // Truncating and writing are separate changes to the file, yet the edit must give one reload
    // line in all.
    QVERIFY(inPlace(original));
    QVERIFY2(host.waitForOutCount("screens reloaded ", 2), qPrintable(host.output()));
    // A compile error is reported.
    QVERIFY(inPlace(withLine(original, "    Rectangle { colour: \"red\" }")));
    QVERIFY2(host.waitForErr("Cannot assign to non-existent property \"colour\""),
             qPrintable(host.output()));
    QVERIFY(host.waitForErr("hmi-host: the screens did not load; the previous ones stay"));
    // The rename and the first edit in place make 2. A reload for the swap and backup files would
    // have made it 3, and so would one for the file with the error.
    QCOMPARE(host.output().count("screens reloaded "), 2);
}

// Breaks the entry file while the host runs and then repairs it. The screenshot between the two
// and the tap on reverse show that the previous screens go on working in the meantime.
void tst_HostScreens::qmlReloadError() {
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
    // withLine also gives the number of the broken line, which the expected message needs.
    QVERIFY(saveText(entry, withLine(original, "    Rectangle { colour: \"red\" }", &line)));
    // Column 17 is where "colour" starts: four spaces, nine letters of Rectangle, a space, the
    // brace and another space come before it. A change to the inserted text's layout moves it.
    const QString error = QStringLiteral("hmi-host: %1:%2:17: Cannot assign to non-existent "
                                         "property \"colour\"")
                              .arg(entry)
                              .arg(line);
    QVERIFY2(host.waitForErr(error), qPrintable(host.output()));
    QVERIFY(host.waitForErr("hmi-host: the screens did not load; the previous ones stay"));
    // The repair has to wait for this screenshot, or the picture could already show the repaired
    // screens with the marker.
    QVERIFY2(host.waitForOut("broken.png"), qPrintable(host.output()));
    QVERIFY(saveText(entry, withLine(original, kMarker)));
    QVERIFY2(host.waitForOut("screens reloaded " + entry), qPrintable(host.output()));
    QCOMPARE(host.finish(), 0);

    QCOMPARE(markerPixels(dir.filePath("shots/broken.png")), 0);
    QVERIFY(markerPixels(dir.filePath("shots/after.png")) > 10000);
    const QJsonObject state = QJsonDocument::fromJson(readText(dump).toUtf8()).object();
    const QJsonObject s = state.value("screens").toObject();
    // The start and the repair count as loads, the broken edit as a failure. The list of errors is
    // empty again after the load that worked.
    QCOMPARE(s.value("loads").toInt(), 2);
    QCOMPARE(s.value("failures").toInt(), 1);
    QCOMPARE(s.value("errors").toArray().size(), 0);
    // The previous screens brought up the camera for reverse; the new ones stay on it.
    QCOMPARE(state.value("hmi").toObject().value("screen").toString(), QStringLiteral("camera"));
}

void tst_HostScreens::qmlDebugger() {
    // A free port of the loopback interface for Qt's QML debug service.
    QTcpServer probe;
    // Without a port number, listen() lets the system pick a free one.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // The port must be read before close(), since a server that does not listen reports 0. Closing
    // then frees the port for the host.
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir dir;
    QFile scn(dir.filePath("wait.scn"));
    QVERIFY(scn.open(QIODevice::WriteOnly));
    scn.write("3 end\n");
    scn.close();
    // Qt itself takes the -qmljsdebugger argument. It has no "block" in it, so the host starts its
    // scenario without waiting for a debugger.
    LiveHost host({"--offscreen", "--scenario", scn.fileName(),
                   QStringLiteral("-qmljsdebugger=port:%1,host:127.0.0.1").arg(port)});
    // The service opens its port when the host creates its QML engine; a
    // connection shows that it listens.
    QTcpSocket client;
    QElapsedTimer clock;
    clock.start();
    // Tries again until the connection stands, 20 s have passed or the host prints a line with
    // "scenario ". A refused connection returns at once, and the wait of up to 100 ms for output
    // then paces the loop. abort() puts the socket back to unconnected, which a new attempt needs.
    do {
        client.abort();
        client.connectToHost(QHostAddress::LocalHost, port);
    } while (!client.waitForConnected(200) && clock.elapsed() < 20000 &&
             !host.waitForOut("scenario ", 100));
    // The loop can also end without a connection, so the socket's state decides.
    QVERIFY2(client.state() == QAbstractSocket::ConnectedState, qPrintable(host.output()));
    client.disconnectFromHost();
    QCOMPARE(host.finish(), 0);
}

// Without a window the host leaves the log and the panel out, unless a picture
// of the whole window is to be taken: it shows them as a window would.
void tst_HostScreens::windowPicture_data() {
    // The clock column holds the extra options of the run. The first row names no target for its
    // screenshot and still expects the whole window of 1280 x 800.
    QTest::addColumn<QStringList>("clock");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QSize>("size");
    QTest::newRow("window, virtual clock")
        << QStringList{"--virtual-time"} << "0.5 screenshot a" << QSize(1280, 800);
    QTest::newRow("window, real clock")
        << QStringList{} << "0.5 screenshot a window" << QSize(1280, 800);
    QTest::newRow("display alone")
        << QStringList{"--virtual-time"} << "0.5 screenshot a display" << QSize(800, 480);
}

void tst_HostScreens::windowPicture() {
    QFETCH(QStringList, clock);
    QFETCH(QString, line);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString scn = dir.filePath("shot.scn");
    QVERIFY(saveText(scn, line + "\n"));
    const Run r = runHost(
        QStringList{"--offscreen", "--scenario", scn, "--screenshot-dir", dir.path()} + clock);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    const QImage picture(dir.filePath("a.png"));
    // A picture that was not written has an invalid size and fails here, before pixel() is called
    // on it.
    QCOMPARE(picture.size(), size);
    // A picture of the display alone has neither panel nor log to look at.
    if (size.width() < 1280)
        return;
    // The panel right of the display and the log below it: text and
    // controls, not the bare window.
    for (const QRect& part : {QRect(820, 0, 440, 780), QRect(0, 500, 780, 290)}) {
        // Every second pixel in both directions is enough: a bare window has few colours, while
        // text with smoothed edges has many. The bounds use <= because bottom() and right() of a
        // QRect are the last row and column inside it.
        QSet<QRgb> colours;
        for (int y = part.top(); y <= part.bottom(); y += 2)
            for (int x = part.left(); x <= part.right(); x += 2)
                colours.insert(picture.pixel(x, y));
        QVERIFY2(colours.size() > 20, qPrintable(QStringLiteral("%1 colours in %2,%3")
                                                     .arg(colours.size())
                                                     .arg(part.x())
                                                     .arg(part.y())));
    }
}

// The PNG file a screenshot writes holds the picture the host took, pixel for
// pixel: the host's own image check at the same moment, with no tolerance.
void tst_HostScreens::screenshotFileHoldsThePicture_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("display") << "display";
    QTest::newRow("window") << "window";
}

void tst_HostScreens::screenshotFileHoldsThePicture() {
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString scn = dir.filePath("shot.scn");
    const QString shot = dir.filePath("shots/a.png");
    // The screenshot is written first and then serves as the golden picture for the check on the
    // next line. All three lines stand at 0.5 s of the virtual clock, so nothing on the screen
    // moves between them. %1 is the target in both places.
    QVERIFY(saveText(scn, QStringLiteral("0.5 show parking\n0.5 screenshot a %1\n"
                                         "0.5 expect image %2 %1 tolerance 0 0%\n")
                              .arg(target, shot)));
    const Run r = runHost({"--offscreen", "--virtual-time", "--scenario", scn, "--screenshot-dir",
                           dir.filePath("shots")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.errLines.join('\n')));
    QVERIFY(QFileInfo(shot).size() > 0);
}

// The test process has no application object of its own, as the screens run in the host's
// processes. The test bodies that follow can stand below this, since main and the moc code need
// just the class declaration.
QTEST_APPLESS_MAIN(tst_HostScreens)
#include "tst_host_screens.moc"

void tst_HostScreens::ownScreensOnVirtualTime_data() {
    // Each row is a scenario for the screens in OWN_SCREENS. Error texts start with the number of
    // the scenario's line, so "2:" means its second line. An expectation that is not met ends with
    // 1, a screen the display does not declare with 65.
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error"); // the one error line after "hmi-host: FILE:"
    QTest::newRow("shown, read and timed out")
        << QByteArray("0.5 show drive\n0.5 expect screen drive\n0.5 climate blower 3\n"
                      "1 expect item drive.blower.text \"FAN 3\"\n"
                      "1 expect item drive.page.visible true\n"
                      "64 expect item drive.page.visible false\n")
        << 0 << "";
    // Goes the whole way round: the tap makes QML write the property, the controller holds the new
    // value, and the text on the page follows it.
    QTest::newRow("a QML write reaches the controller")
        << QByteArray("0.5 show drive\n1 tap drive.faster\n1 expect iBlowerStatus 1\n"
                      "1 expect item drive.blower.text \"FAN 1\"\n")
        << 0 << "";
    QTest::newRow("a wrong item value")
        << QByteArray("0.5 show drive\n1 expect item drive.blower.text \"FAN 4\"\n") << 1
        << "2: expected item drive.blower.text \"FAN 4\" within 1 s, got FAN 0";
    QTest::newRow("an item not there")
        << QByteArray("1 expect item drive.blowr.text 1\n") << 1
        << "1: expected item drive.blowr.text 1 within 1 s, got no item named 'drive.blowr' "
           "(nearest: drive.blower, drive.page, drive.faster)";
    QTest::newRow("a property not there")
        << QByteArray("1 expect item drive.page.colour red\n") << 1
        << "1: expected item drive.page.colour red within 1 s, got 'drive.page' has no property "
           "'colour' (nearest: color, clip, focus)";
    QTest::newRow("a screen not declared")
        << QByteArray("0.5 show climate\n1 show parking\n") << 65
        << "2: show: 'parking' is not a screen the display declares (climate|drive)";
    QTest::newRow("an expected screen not declared")
        << QByteArray("1 expect screen radio\n") << 65
        << "1: expect screen: 'radio' is not a screen the display declares (climate|drive)";
}

void tst_HostScreens::ownScreensOnVirtualTime() {
    QFETCH(QByteArray, lines);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString scenario = dir.filePath("own.scn");
    const QString dump = dir.filePath("state.json");
    QVERIFY(!writeFile(scenario, lines).isEmpty());
    const Run r = runHost({"--virtual-time", "--offscreen", "--qml", QStringLiteral(OWN_SCREENS),
                           "--scenario", scenario, "--dump-state", dump},
                          dump);
    QVERIFY2(r.exitCode == exitCode, qPrintable(r.errLines.join('\n')));
    // Keeps the lines the host itself writes; others on the error output, such as Qt's, do not
    // count here.
    const QStringList own = r.errLines.filter(QRegularExpression("^hmi-host: "));
    if (error.isEmpty()) {
        QVERIFY2(own.isEmpty(), qPrintable(own.join('\n')));
        // Loaded once, and not followed: the virtual clock keeps no file time.
        QCOMPARE(r.out.count("screens loaded"), 1);
        const QJsonObject screens = r.state.value("screens").toObject();
        QCOMPARE(screens.value("loads").toInt(), 1);
        // The default of true makes a dump without this entry fail instead of passing as "does not
        // follow".
        QCOMPARE(screens.value("follows").toBool(true), false);
    } else {
        // Compares the whole list, so a second error line from the host would fail as well.
        QCOMPARE(own, QStringList{"hmi-host: " + scenario + ':' + error});
    }
}

void tst_HostScreens::ownScreenPicture_data() {
    QTest::addColumn<QString>("colour"); // of the golden picture
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("got"); // "" when it matches
    // The page is #c08020. #c89028 differs by 8, 16 and 8 in its channels, which a tolerance of 16
    // still allows; #d19131 differs by 17 in each and fails in all 300 x 120 = 36000 pixels.
    QTest::newRow("the same") << "#c08020" << QSize(300, 120) << "";
    QTest::newRow("within the levels") << "#c89028" << QSize(300, 120) << "";
    QTest::newRow("just beyond the levels")
        << "#d19131" << QSize(300, 120)
        << "36000 of 36000 pixels (100.000 %) differ by more than 16, at most 0.000 % may";
    QTest::newRow("another colour")
        << "#2080c0" << QSize(300, 120)
        << "36000 of 36000 pixels (100.000 %) differ by more than 16, at most 0.000 % may";
    QTest::newRow("another size") << "#c08020" << QSize(300, 100) << "size 300x120, golden 300x100";
}

void tst_HostScreens::ownScreenPicture() {
    QFETCH(QString, colour);
    QFETCH(QSize, size);
    QFETCH(QString, got);
    QTemporaryDir dir;
    QImage golden(size, QImage::Format_RGB32);
    golden.fill(QColor(colour));
    // The golden picture lies beside the scenario, which names it without a folder.
    QVERIFY(golden.save(dir.filePath("page.png")));
    const QString scenario = dir.filePath("picture.scn");
    QVERIFY(!writeFile(scenario, "0.5 show drive\n1 expect image page.png drive.page "
                                 "tolerance 16 0%\n")
                 .isEmpty());
    // The pictures of a failed check are expected in the folder of the JUnit report, apart from
    // the golden one.
    const QString reports = dir.filePath("reports");
    QVERIFY(QDir().mkpath(reports));
    const Run r = runHost({"--virtual-time", "--offscreen", "--qml", QStringLiteral(OWN_SCREENS),
                           "--scenario", scenario, "--junit", reports + "/junit.xml"});
    const QStringList own = r.errLines.filter(QRegularExpression("^hmi-host: "));
    const QString actual = reports + "/page.actual.png";
    if (got.isEmpty()) {
        QVERIFY2(r.exitCode == 0 && own.isEmpty(), qPrintable(r.errLines.join('\n')));
        // A check that passes leaves no picture behind.
        QVERIFY(!QFileInfo::exists(actual));
        return;
    }
    QCOMPARE(r.exitCode, 1);
    // The message says how far off it is and where to look.
    QString line = QStringLiteral("hmi-host: %1:2: expected image page.png drive.page tolerance "
                                  "16 0%, got %2; actual %3")
                       .arg(scenario, got, actual);
    // Pictures of different sizes have no pixels to pair, so the message then names no difference
    // picture.
    const bool sameSize = size == QSize(300, 120);
    if (sameSize)
        line += ", difference " + reports + "/page.diff.png";
    QCOMPARE(own, QStringList{line});
    QCOMPARE(QImage(actual).size(), QSize(300, 120));
    // The middle pixel has the page's own colour and not the golden one: the file holds what the
    // host drew. In the difference picture a pixel beyond the tolerance is red.
    QCOMPARE(QImage(actual).pixelColor(150, 60), QColor("#c08020"));
    if (sameSize)
        QCOMPARE(QImage(reports + "/page.diff.png").pixelColor(150, 60), QColor(Qt::red));
}

// Each row gives a scenario, then the topic and the name to look up in the coverage file and the
// count expected there.
void tst_HostScreens::screensWritesCounted_data() {
    QTest::addColumn<QString>("screens"); // "" for the built-in ones
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("times");
    const QString own = QStringLiteral(OWN_SCREENS);
    const QByteArray tap = "0.5 show drive\n1 tap drive.faster\n1.5 tap drive.faster\n";
    // Two taps, at 1 s and at 1.5 s, make two writes. The next row reads another topic for the
    // same scenario.
    QTest::newRow("a QML write") << own << tap << "properties written"
                                 << "iBlowerStatus" << 2;
    QTest::newRow("a QML call") << own << tap << "invokables called"
                                << "setHmiStatusCtrl" << 1;
    // The host's own writes and calls count once, not again as QML's.
    QTest::newRow("set") << own << QByteArray("1 set iMaxStatus 2\n") << "properties written"
                         << "iMaxStatus" << 1;
    QTest::newRow("call") << own << QByteArray("1 call setAdjustmentPageStatus\n")
                          << "invokables called"
                          << "setAdjustmentPageStatus" << 1;
    // The blower changes here by the scenario's climate line and not by a write to the
    // controller's property, so nothing is counted.
    QTest::newRow("nothing written")
        << own << QByteArray("1 climate blower 3\n") << "properties written"
        << "iBlowerStatus" << 0;
    // The tour taps the blower and the recirculation; no line of it writes.
    QTest::newRow("the tour") << QString() << QByteArray("@tour") << "properties written"
                              << "iRecirculationStatus" << 1;
}

void tst_HostScreens::screensWritesCounted() {
    QFETCH(QString, screens);
    QFETCH(QByteArray, lines);
    QFETCH(QString, topic);
    QFETCH(QString, name);
    QFETCH(int, times);
    QTemporaryDir dir;
    QString scenario = QStringLiteral(HOST_SCENARIOS "/tour.scn");
    // "@tour" selects the scenario file of the tour; other values are the text of a scenario to
    // write.
    if (lines != "@tour") {
        scenario = dir.filePath("run.scn");
        QVERIFY(!writeFile(scenario, lines).isEmpty());
    }
    const QString coverage = dir.filePath("coverage.json");
    QStringList args{"--virtual-time", "--offscreen", "--scenario",
                     scenario,         "--coverage",  coverage};
    // Without --qml the host shows its built-in screens.
    if (!screens.isEmpty())
        args << "--qml" << screens;
    const Run r = runHost(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.errLines.join('\n')));
    QFile f(coverage);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject topics =
        QJsonDocument::fromJson(f.readAll()).object().value("topics").toObject();
    // A level that is not there reads as an empty object and its count as 0, so the row that
    // expects 0 holds with or without an entry for the name.
    QCOMPARE(topics.value(topic).toObject().value(name).toObject().value("").toInt(), times);
}
