// hmi-host: the demo HMI host. Loads the plug-in by path like the head unit's
// host, publishes its controller to the QML screens, and drives a simulated
// vehicle from a panel beside the screens or from a scenario file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlDebuggingEnabler>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>
#include <unistd.h>

#include "plugin_loader.h"
#include "scenario.h"
#include "screen_loader.h"
#include "session.h"

namespace {

// Printed to stdout for --help. parseOptions() does not read this text, so an option added or
// renamed there has to be changed here by hand.
const char kUsage[] =
    "Usage: hmi-host [options]\n"
    "\n"
    "Demo HMI host: loads libacCtrl.so, shows the climate, parking, camera, surround-view\n"
    "and system screens, and a panel that drives the simulated vehicle.\n"
    "\n"
    "  --plugin PATH          plug-in to load (default: ../lib/libacCtrl.so next to hmi-host)\n"
    "  --scenario FILE        play the timed vehicle events and actions of FILE\n"
    "  --record FILE          write this session as a scenario that plays back\n"
    "  --trace                print every command, read and notification at the platform boundary\n"
    "  --offscreen            run without a window (the default when there is no display)\n"
    "  --screenshot-dir DIR   write the scenario's screenshots as DIR/<name>.png\n"
    "  --dump-state FILE      write the controller's final state as JSON at the end\n"
    "  --fail-attach SERVICE  make core, video or common refuse to attach (repeatable)\n"
    "  --exit-at-end          quit when the scenario ends, also with a window\n"
    "  --log                  print the plug-in's trace lines too\n"
    "  --qml DIR              load the screens from DIR/Display.qml, reload when DIR changes\n"
    "  --export-qml DIR       copy the built-in screens into DIR as a starting point, exit\n"
    "  -qmljsdebugger=port:N[,host:ADDR][,block]\n"
    "                         open Qt's QML debugger and profiler service on port N\n"
    "  --help                 show this text\n";

void errorLine(const QString& message) {
    std::fprintf(stderr, "hmi-host: %s\n", message.toUtf8().constData());
}

// Walks the arguments once from index 1, as args[0] is the program's own name. The first bad
// option ends the walk with false and the reason in *error; what was stored before it stays in *o.
// A repeated option overwrites its earlier value, except --fail-attach, which adds to a list.
bool parseOptions(const QStringList& args, host::Options* o, bool* help, QString* error) {
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the argument after the current option and moves the loop's own i onto it, so that
        // the loop does not read the value as an option. With "--plugin x.so --trace" at 1 to 3, i
        // goes from 1 to 2 here and the loop goes on at 3. The value is not inspected: "--scenario
        // --trace" makes "--trace" the file name.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args[++i];
            return true;
        };
        QString service;
        // Help does not end the walk, so an unknown option after --help is still an error.
        if (a == "--help" || a == "-h") {
            *help = true;
        } else if (a == "--plugin") {
            if (!value(&o->plugin))
                return false;
        } else if (a == "--scenario") {
            if (!value(&o->scenario))
                return false;
        } else if (a == "--record") {
            if (!value(&o->record))
                return false;
        } else if (a == "--screenshot-dir") {
            if (!value(&o->screenshotDir))
                return false;
        } else if (a == "--dump-state") {
            if (!value(&o->dumpState))
                return false;
        } else if (a == "--qml") {
            if (!value(&o->qmlDir))
                return false;
        } else if (a == "--export-qml") {
            if (!value(&o->exportQml))
                return false;
        } else if (a.startsWith("-qmljsdebugger=")) {
            // Qt's own option: QGuiApplication reads it.
        } else if (a == "--fail-attach") {
            sim::Service s;
            if (!value(&service))
                return false;
            // The service value in s serves this check alone; what is kept is the name, in lower
            // case.
            if (!host::serviceByName(service, &s)) {
                *error = QStringLiteral("--fail-attach takes core, video or common, not '%1'")
                             .arg(service);
                return false;
            }
            o->failAttach << service.toLower();
        } else if (a == "--trace") {
            o->trace = true;
        } else if (a == "--offscreen") {
            o->offscreen = true;
        } else if (a == "--exit-at-end") {
            o->exitAtEnd = true;
        } else if (a == "--log") {
            o->log = true;
        } else {
            *error = QStringLiteral("unknown option '%1' (see --help)").arg(a);
            return false;
        }
    }
    return true;
}

// Builds the path from the way the host was called: "/work/bin/hmi-host" gives
// "/work/bin/../lib/libacCtrl.so". A relative argv0 is resolved against the current folder.
QString defaultPlugin(const char* argv0) {
    // bin/hmi-host finds lib/libacCtrl.so beside bin/, as in the build tree.
    QString exe = QString::fromLocal8Bit(argv0);
    QFileInfo info(exe);
    // A name without a slash was found through PATH and says nothing about its folder;
    // absolutePath() would give the current folder instead. The bare library name is passed on in
    // that case.
    if (!exe.contains('/'))
        return QStringLiteral("libacCtrl.so");
    return QDir(info.absolutePath()).filePath(QStringLiteral("../lib/libacCtrl.so"));
}

} // namespace

// The order of the steps matters: options and environment first, then the plug-in and scenario,
// then Qt, the session, the controller and the screens. Each failure prints one line and returns
// its own kind of exit code; 64, 65 and 73 are the sysexits values for wrong usage, bad input data
// and an output that cannot be created.
int main(int argc, char** argv) {
    QStringList args;
    // Collected by hand because QCoreApplication::arguments() needs an application object, which
    // is made only after the environment is settled.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    host::Options options;
    bool help = false;
    QString error;
    if (!parseOptions(args, &options, &help, &error)) {
        errorLine(error);
        return 64;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Handled before the plug-in and the display are looked at, so an export needs neither.
    if (!options.exportQml.isEmpty()) {
        // A negative result means failure, with the reason in error; otherwise it is the number of
        // files.
        const int files = host::exportScreens(options.exportQml, &error);
        if (files < 0) {
            errorLine(error);
            return 73;
        }
        std::printf("exported %d files of the built-in screens to %s; run hmi-host --qml %s\n",
                    files, options.exportQml.toUtf8().constData(),
                    options.exportQml.toUtf8().constData());
        return 0;
    }
    if (!options.qmlDir.isEmpty() && !host::checkScreensFolder(options.qmlDir, &error)) {
        errorLine(error);
        return 2;
    }
    if (options.plugin.isEmpty())
        options.plugin = defaultPlugin(argv[0]);

    // Without a display (and no other platform asked for) run offscreen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An empty variable counts the same as an unset one.
    const bool noDisplay =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // A platform named in QT_QPA_PLATFORM outranks the missing display: with "vnc" set and no
    // DISPLAY, noDisplay is true but platform is not empty, so offscreen stays false unless
    // --offscreen was given.
    options.offscreen =
        options.offscreen || platform == "offscreen" || (noDisplay && platform.isEmpty());
    if (options.offscreen) {
        // Has to be set before QGuiApplication is constructed, as its constructor picks the
        // platform plug-in. With --offscreen this replaces a platform the user had set.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt wants a runtime folder and warns when it has to make one up.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = QDir::temp().filePath(
                QStringLiteral("hmi-host-runtime-%1").arg(QString::number(getuid())));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }

    // Load the plug-in and read the scenario before Qt starts, so that a wrong
    // path or file ends in one line and nothing else.
    host::PluginLoader plugin;
    if (!plugin.load(options.plugin, &error)) {
        errorLine(error);
        return 2;
    }
    host::Scenario scenario;
    if (!options.scenario.isEmpty() && !host::loadScenario(options.scenario, &scenario, &error)) {
        errorLine(error);
        return 65;
    }
    if (options.scenario.isEmpty())
        scenario.endMs = host::kScenarioTailMs;

    // Turns off qDebug() output of the default category only; warnings still come through.
    if (!options.log)
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The backend can be chosen only before the first QQuickWindow exists. The software one
    // renders without OpenGL.
    if (options.offscreen)
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Qt Creator's QML debugger and profiler attach through -qmljsdebugger=...;
    // without that option no debug service is opened.
    QQmlDebuggingEnabler debugging(false);
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("hmi-host"));

    // Locals are destroyed in reverse order: the engine goes before the session whose model it
    // shows, and the plug-in loader goes after both and after app.
    host::Session session(options, scenario);
    if (!session.open(&error)) {
        errorLine(error);
        return host::kExitCannotCreate;
    }
    session.boot();

    QQmlApplicationEngine engine;
    // Set before the load below, so that bindings to vehicle resolve the first time they are
    // evaluated.
    engine.rootContext()->setContextProperty(QStringLiteral("vehicle"), session.model());

    // The controller must be in the context before any screen binds to it.
    QObject* controller = nullptr;
    if (!plugin.start(engine.rootContext(), QStringLiteral("acCtrl"), &controller, &error)) {
        errorLine(error);
        return 3;
    }
    session.started(controller);

    engine.load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    // load() returns nothing; a QML file that failed shows only as a missing root object.
    if (engine.rootObjects().isEmpty()) {
        errorLine(QStringLiteral("the QML screens did not load"));
        return 4;
    }
    if (!session.attachWindow(engine.rootObjects().first(), &error)) {
        errorLine(error);
        return 4;
    }
    host::ScreenLoader screens(&engine, options.qmlDir);
    // Connected before attach(), so a displayChanged sent during that call reaches the session
    // too.
    QObject::connect(&screens, &host::ScreenLoader::displayChanged, &session,
                     &host::Session::setDisplay);
    // The callback refers to the local screens, so it may be called only while that object lives;
    // finish() below still falls within that time.
    session.setScreensState([&screens] { return screens.state(); });
    if (!screens.attach(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), &error)) {
        errorLine(error);
        return 4;
    }

    // Queued, because quit() does nothing before exec() has started. If the scenario ends while
    // play() is still running, the quit waits in the event queue and ends the loop once it runs.
    if (options.offscreen || options.exitAtEnd)
        QObject::connect(&session, &host::Session::scenarioEnded, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    session.play();
    app.exec();
    // The session decides the exit code after the event loop has ended.
    return session.finish();
}
