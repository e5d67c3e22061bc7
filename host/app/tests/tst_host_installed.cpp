// hmi-host as installed: it loads the plug-in installed beside it, however it
// was started and whatever lies in the working folder, and Qt sees only Qt's
// own options.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include "app/options.h"
#include "app/plugin_loader.h"

namespace {

// Outcome of one run. exitCode stays -1 when the program timed out or crashed, so a check for 0
// fails in both cases; after a timeout err is empty too.
struct Run {
    int exitCode = -1;
    QString err;
};

// Runs program in workDir; an installed host (PATH given) finds the stand-in
// platform's libraries in the prefix's library folder, as on the image.
Run run(const QString& program, const QStringList& args, const QString& workDir,
        const QString& path = QString(), const QString& libs = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty path or libs leaves the inherited variable as it is, which is how optionsForQt()
    // runs the host.
    if (!path.isEmpty())
        env.insert(QStringLiteral("PATH"), path);
    if (!libs.isEmpty())
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libs);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(program, args);
    Run r;
    // Also false if the program could not be started. The second wait after kill() lets the
    // process end before p is destroyed.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // QProcess gives a meaningful exitCode() only after a normal exit, so a crash is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Puts the PLANTED library into folder under the plug-in's file name. QFile::copy() does not
// overwrite, so a second call for the same folder returns false; callers use a fresh temporary
// folder for each row.
bool plant(const QString& folder) {
    QDir().mkpath(folder);
    return QFile::copy(QStringLiteral(PLANTED), folder + QStringLiteral("/libacCtrl.so"));
}

} // namespace

class tst_HostInstalled : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pluginPath_data();
    void pluginPath();
    void qtArguments_data();
    void qtArguments();
    void completionChecked_data();
    void completionChecked();
    void installedPlugin_data();
    void installedPlugin();
    void optionsForQt_data();
    void optionsForQt();

private:
    // Install tree shared by the rows of installedPlugin(); it is removed with the test object, so
    // it outlives every run.
    QTemporaryDir m_prefix;
    QString m_scenario;
};

// Qt Test calls this once before the other tests and skips them if it fails, so they can rely on
// the installed tree and on m_scenario.
void tst_HostInstalled::initTestCase() {
    QVERIFY(m_prefix.isValid());
    // Each install call names a single component, so three calls fill the same prefix.
    for (const char* component : {"runtime", "simulator", "demo"}) {
        QProcess install;
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {"--install", QStringLiteral(BUILD_DIR), "--prefix", m_prefix.path(),
                       "--component", QString::fromLatin1(component)});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    }
    m_scenario = m_prefix.filePath(QStringLiteral("short.scn"));
    QFile f(m_scenario);
    // f closes at the end of this function, which flushes the scenario before a host reads it.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("0 expect screen climate\n0.1 end\n") > 0);
}

void tst_HostInstalled::pluginPath_data() {
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("binDir");
    QTest::addColumn<QString>("pluginDir");
    QTest::addColumn<QString>("path");
    QTest::newRow("beside bin") << "/usr/bin"
                                << "bin"
                                << "lib"
                                << "/usr/lib/libacCtrl.so";
    QTest::newRow("multiarch") << "/opt/x/bin"
                               << "bin"
                               << "lib/arm-linux-gnueabihf"
                               << "/opt/x/lib/arm-linux-gnueabihf/libacCtrl.so";
    // The depth of binDir counts: both levels of libexec/hmi are taken off /p/libexec/hmi, giving
    // /p, and lib/plugins is added to that.
    QTest::newRow("deeper bin") << "/p/libexec/hmi"
                                << "libexec/hmi"
                                << "lib/plugins"
                                << "/p/lib/plugins/libacCtrl.so";
    // An absolute pluginDir is the result's folder as it stands; the prefix /usr plays no part.
    QTest::newRow("absolute folder") << "/usr/bin"
                                     << "bin"
                                     << "/opt/hmi/plugins"
                                     << "/opt/hmi/plugins/libacCtrl.so";
}

void tst_HostInstalled::pluginPath() {
    QFETCH(QString, appDir);
    QFETCH(QString, binDir);
    QFETCH(QString, pluginDir);
    QFETCH(QString, path);
    QCOMPARE(host::installedPluginPath(appDir, binDir, pluginDir), path);
}

void tst_HostInstalled::qtArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("forQt");
    QTest::newRow("ours only") << QStringList{"hmi-host", "--plugin", "/x/lib.so", "--trace"}
                               << QStringList{"hmi-host"};
    QTest::newRow("Qt's with values")
        << QStringList{"hmi-host", "-platform", "offscreen", "--plugin=/x", "-qmljsdebugger=port:1"}
        << QStringList{"hmi-host", "-platform", "offscreen", "-qmljsdebugger=port:1"};
    // The first -reverse is the value of --record and goes with it; only the second stands as an
    // option and is kept.
    QTest::newRow("a value of ours that looks like Qt's")
        << QStringList{"hmi-host", "--record", "-reverse", "-reverse"}
        << QStringList{"hmi-host", "-reverse"};
    // Nothing from -- onwards reaches Qt, not even the marker itself.
    QTest::newRow("after --") << QStringList{"hmi-host", "--", "-platform", "x"}
                              << QStringList{"hmi-host"};
    // A value given inline is the option's whole value: the next word is not.
    QTest::newRow("Qt's with an inline value")
        << QStringList{"hmi-host", "-platform=offscreen", "--scenario", "-reverse.scn"}
        << QStringList{"hmi-host", "-platform=offscreen"};
}

void tst_HostInstalled::qtArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, forQt);
    QCOMPARE(host::qtArguments(arguments), forQt);
}

// The plug-in reports its start exactly once, with result 1; anything else is
// a plug-in that cannot be trusted with the screens.
void tst_HostInstalled::completionChecked_data() {
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("once, done") << 1 << 1 << "";
    QTest::newRow("twice") << 2 << 1 << "the plug-in reported 2 completion(s), result 1";
    // With no call there is no result to report, so the message has -1 although the row sets 1.
    QTest::newRow("never") << 0 << 1 << "the plug-in reported 0 completion(s), result -1";
    QTest::newRow("once, failed") << 1 << 0 << "the plug-in reported 1 completion(s), result 0";
}

void tst_HostInstalled::completionChecked() {
    QFETCH(int, calls);
    QFETCH(int, result);
    QFETCH(QString, error);
    // Set before the plug-in is loaded and started. Both variables stay set in this process, so
    // each row writes both.
    qputenv("ACCTRL_TEST_COMPLETIONS", QByteArray::number(calls));
    qputenv("ACCTRL_TEST_RESULT", QByteArray::number(result));
    // Declared before loader, so it is destroyed after it: the root context given to start() still
    // exists while the loader is torn down.
    QQmlEngine engine;
    host::PluginLoader loader;
    QString why;
    // Loading has to succeed in every row, even those with an error; the refusal is expected from
    // start() alone.
    QVERIFY2(loader.load(QStringLiteral(COMPLETES), &why), qPrintable(why));
    QObject* controller = nullptr;
    const bool started =
        loader.start(engine.rootContext(), QStringLiteral("acCtrl"), &controller, &why);
    QCOMPARE(why, error);
    QCOMPARE(started, error.isEmpty());
    // A refused start must leave the controller null, not just return false.
    QCOMPARE(controller != nullptr, error.isEmpty());
}

void tst_HostInstalled::installedPlugin_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("by its name from PATH") << "name";
    QTest::newRow("through a symlink on PATH") << "symlink";
    QTest::newRow("by its full path") << "path";
}

void tst_HostInstalled::installedPlugin() {
    QFETCH(QString, how);
    QTemporaryDir work;
    // Libraries planted where the working folder or the name started by lead.
    QVERIFY(plant(work.path()));
    const QString bin = m_prefix.filePath(QStringLiteral(AC_INSTALL_BINDIR));
    QString program = bin + QStringLiteral("/hmi-host");
    QString path = bin + ':' + qEnvironmentVariable("PATH");
    if (how == "name") {
        program = QStringLiteral("hmi-host");
    } else if (how == "symlink") {
        // The link sits in elsewhere/bin with a planted library in elsewhere/lib. A host that took
        // its prefix from the link's folder instead of the link's target would look there when the
        // library folder is lib.
        const QString links = work.filePath(QStringLiteral("elsewhere/bin"));
        QVERIFY(QDir().mkpath(links));
        QVERIFY(plant(work.filePath(QStringLiteral("elsewhere/lib"))));
        QVERIFY(
            QFile::link(bin + QStringLiteral("/hmi-host"), links + QStringLiteral("/hmi-host")));
        program = QStringLiteral("hmi-host");
        // Replaces the path set above, so the real bin folder is not added and the name is found
        // through the link.
        path = links + ':' + qEnvironmentVariable("PATH");
    }
    // A shell finds a bare name on PATH and passes it on as argv[0], as a user's does.
    const Run r =
        run(QStringLiteral("/bin/sh"),
            {"-c", "exec \"$0\" \"$@\"", program, "--offscreen", "--scenario", m_scenario},
            work.path(), path, m_prefix.filePath(QStringLiteral(AC_INSTALL_LIBDIR)));
    // Checked first so that a wrong library is named as the cause. A timeout leaves err empty and
    // passes here, but fails on the exit code below.
    QVERIFY2(!r.err.contains("planted"), qPrintable(r.err));
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

void tst_HostInstalled::optionsForQt_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("absent");
    QTest::addColumn<QString>("present");
    // Qt accepts its options with two dashes as well, so a --plugin passed on would be read as
    // Qt's -plugin and its value as a plug-in spec.
    QTest::newRow("--plugin stays ours")
        << QStringList{"--offscreen", "--plugin", QStringLiteral(AC_PLUGIN)} << "plugin for spec"
        << "";
    // Qt naming the unknown platform in its error proves the option arrived. The exit code is not
    // compared, as the host cannot start on such a platform.
    QTest::newRow("-platform reaches Qt") << QStringList{"-platform", "nosuchplatform"} << ""
                                          << "nosuchplatform";
}

void tst_HostInstalled::optionsForQt() {
    QFETCH(QStringList, args);
    QFETCH(QString, absent);
    QFETCH(QString, present);
    QTemporaryDir work;
    const Run r =
        run(QStringLiteral(HMI_HOST), args + QStringList{"--scenario", m_scenario}, work.path());
    // An empty column switches its check off; a clean exit is required only of rows with an absent
    // text.
    if (!absent.isEmpty()) {
        QVERIFY2(!r.err.contains(absent), qPrintable(r.err));
        QCOMPARE(r.exitCode, 0);
    }
    if (!present.isEmpty())
        QVERIFY2(r.err.contains(present), qPrintable(r.err));
}

// The test itself needs no display: the hosts run as child processes, and the QML engine here
// loads no screens.
QTEST_GUILESS_MAIN(tst_HostInstalled)
#include "tst_host_installed.moc"
