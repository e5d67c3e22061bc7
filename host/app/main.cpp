// hmi-host: the demo HMI host. Loads the plug-in by path like the head unit's
// host, publishes its controller to the QML screens, and drives a simulated
// vehicle from a panel beside the screens or from a scenario file.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlDebuggingEnabler>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "app/plugin_loader.h"
#include "app/process_end.h"
#include "base/error_line.h"
#include "base/exit_codes.h"
#include "base/output.h"
#include "base/startup_signals.h"
#include "base/unix_signals.h"
#include "commands/scenario.h"
#include "panel/panel_access.h"
#include "panel/panel_server.h"
#include "screens/screen_loader.h"
#include "session/session.h"
#include "sim_control.h"
#include "transport/control.h"
#include "transport/control_path.h"
#include "virtual_time.h"

namespace {

// The QML files of a screens folder (the built-in ones are in the resources).
QStringList qmlTexts(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out << QString::fromUtf8(f.readAll());
    }
    return out;
}

// A phase's verdict: go on, or end the program with this code.
using Verdict = std::optional<int>;
constexpr std::nullopt_t kGoOn = std::nullopt;

Verdict refuse(int code, const QString& why) {
    host::errorLine(why);
    return code;
}

// The command line: go on with a run, or the help, the version or a bad line.
Verdict readCommandLine(const QStringList& args, host::Options* options) {
    QString message;
    switch (host::parseOptions(args, options, &message)) {
    case host::ParseResult::Error:
        return refuse(host::kExitUsage, message);
    case host::ParseResult::Help:
        std::fputs(message.toUtf8().constData(), stdout);
        return host::kExitOk;
    case host::ParseResult::Version:
        std::printf("hmi-host %s\n", AC_PROJECT_VERSION);
        return host::kExitOk;
    case host::ParseResult::Run:
        break;
    }
    return kGoOn;
}

// --export-qml: the built-in screens into a folder, and nothing else.
int exportBuiltInScreens(const host::Options& options) {
    QString error;
    const int files = host::exportScreens(options.exportQml, &error);
    if (files < 0)
        return *refuse(host::kExitCannotCreate, error);
    std::printf("exported %d files of the built-in screens to %s; run hmi-host --qml %s\n", files,
                options.exportQml.toUtf8().constData(), options.exportQml.toUtf8().constData());
    return host::kExitOk;
}

// What the options leave open, decided before Qt starts: the plug-in's path,
// the platform, the environment Qt reads, the panel's address; and the
// combinations refused.
Verdict settleOptions(host::Options* options, host::PanelOptions* panel) {
    QString error;
    if (!options->panel.isEmpty()) {
        if (!host::parsePanelAddress(options->panel, &panel->address, &error))
            return refuse(host::kExitUsage, error);
        if (options->virtualTime)
            return refuse(host::kExitUsage, QStringLiteral("--virtual-time cannot keep --panel's "
                                                           "live view, which follows real time"));
        panel->tokenFile = options->panelTokenFile;
        panel->pageDir =
            host::installedDataPath(host::executableDir(), QStringLiteral(AC_INSTALL_BINDIR),
                                    QStringLiteral(AC_INSTALL_DATADIR "/panel"));
    }
    if (!options->qmlDir.isEmpty() && !host::checkScreensFolder(options->qmlDir, &error))
        return refuse(host::kExitCannotStart, error);
    if (options->plugin.isEmpty())
        options->plugin =
            host::installedPluginPath(host::executableDir(), QStringLiteral(AC_INSTALL_BINDIR),
                                      QStringLiteral(AC_INSTALL_PLUGINDIR));

    // Without a display (and no other platform asked for) run offscreen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool noDisplay =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    options->offscreen = options->offscreen || platform == "offscreen" ||
                         options->platform == "offscreen" ||
                         (noDisplay && platform.isEmpty() && options->platform.isEmpty());
    // A window would show the clock running ahead of the user: the run goes
    // offscreen, and says so, unless a window platform was asked for by name.
    if (options->virtualTime && !options->offscreen) {
        if (!options->platform.isEmpty())
            return refuse(host::kExitUsage,
                          QStringLiteral("--virtual-time runs offscreen; a window "
                                         "would show the clock running ahead of you"));
        host::errorLine(QStringLiteral("--virtual-time runs offscreen: no window is shown"));
        options->offscreen = true;
    }
    if (options->offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A control socket that cannot be opened ends the host with its one line
    // before Qt can warn about the runtime folder.
    if (!options->control.isEmpty() && !host::checkControlPath(options->control, &error))
        return refuse(host::kExitCannotStart, error);
    // Qt wants a runtime folder and warns when it has to make one up (a window
    // on a display reached over ssh, a container): the private one the control
    // socket falls back to, once checked.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QString why;
        const QString runtime = host::fallbackRuntimeDir();
        if (host::checkRuntimeFolder(runtime + QStringLiteral("/-"), &why))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    // No QML disk cache unless asked for: Qt 5.15 trusts its cache files, and one
    // cut short (a full disk) crashes every later start until it is deleted.
    if (!qEnvironmentVariableIsSet("QML_DISABLE_DISK_CACHE"))
        qputenv("QML_DISABLE_DISK_CACHE", "1");
    return kGoOn;
}

// The plug-in and the scenario, loaded before Qt starts, so that a wrong path
// or file ends in one line and nothing else.
Verdict loadPluginAndScenario(const host::Options& options, host::PluginLoader* plugin,
                              host::Scenario* scenario) {
    QString error;
    if (!plugin->load(options.plugin, &error))
        return refuse(host::kExitCannotStart, error);
    if (!options.scenario.isEmpty() && !host::loadScenario(options.scenario, scenario, &error)) {
        // Stopped while waiting for a pipe's writer: nothing has been written yet.
        if (host::stopSignal() != 0)
            return host::exitBySignal(host::stopSignal());
        return refuse(host::kExitBadScenario, error);
    }
    if (options.scenario.isEmpty())
        scenario->endMs = host::kScenarioTailMs;
    return kGoOn;
}

// Qt's settings that must be made before the application exists.
void prepareQt(const host::Options& options) {
    if (!options.log)
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    if (options.offscreen)
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
}

// On the virtual clock the main thread's timers run on the host's own
// dispatcher, which must be in place before the application exists; the clock
// waits for the vehicle's threads before every turn of the loop.
std::unique_ptr<host::VirtualTime> makeVirtualTime(const host::Options& options) {
    if (!options.virtualTime)
        return nullptr;
    // A scenario's timeline moves the clock by itself; without one only the
    // clients do (see Session::end for what follows a scenario).
    return std::make_unique<host::VirtualTime>(
        options.control.isEmpty() || !options.scenario.isEmpty(), [] {
            if (!sim::idle())
                sim::waitIdle();
        });
}

// Qt's own options of the command line, as the argc and argv its application
// takes: it would read ours as its -plugin and such.
class QtArguments {
public:
    explicit QtArguments(const QStringList& args)
        : m_args(encoded(host::qtArguments(args))), m_argc(static_cast<int>(m_args.size())) {
        m_argv.reserve(m_args.size() + 1);
        for (QByteArray& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
    }
    int& argc() { return m_argc; }
    char** argv() { return m_argv.data(); }

private:
    static std::vector<QByteArray> encoded(const QStringList& args) {
        std::vector<QByteArray> out;
        for (const QString& a : args)
            out.push_back(a.toLocal8Bit());
        return out;
    }

    std::vector<QByteArray> m_args;
    int m_argc;
    std::vector<char*> m_argv;
};

// The session's files, the control socket and the panel, then the vehicle.
Verdict openSession(const host::Options& options, const host::PanelOptions& panelOptions,
                    host::VirtualTime* virtualTime, host::Session* session,
                    host::ControlServer* control, host::PanelServer* panel) {
    QString error;
    session->setVirtualTime(virtualTime);
    if (!session->open(&error))
        return refuse(host::stopSignal() != 0 ? host::exitBySignal(host::stopSignal())
                                              : host::kExitCannotCreate,
                      error);
    if (!options.control.isEmpty() && !control->listen(options.control, &error))
        return refuse(host::kExitCannotStart, error);
    if (!options.panel.isEmpty() && !panel->listen(panelOptions, &error))
        return refuse(host::kExitCannotStart, error);
    session->boot();
    return kGoOn;
}

// The plug-in started in the engine's context, before any screen binds to its
// controller, with the signals it emitted while it started.
Verdict startPlugin(host::PluginLoader& plugin, QQmlApplicationEngine* engine,
                    host::Session* session) {
    QString error;
    engine->rootContext()->setContextProperty(QStringLiteral("vehicle"), session->model());
    QObject* controller = nullptr;
    QVector<host::CapturedSignal> startup;
    {
        host::StartupSignals capture;
        if (!plugin.start(engine->rootContext(), QStringLiteral("acCtrl"), &controller, &error))
            return refuse(host::kExitPluginNotStarted, error);
        startup = capture.take(controller);
    }
    if (!session->started(controller, startup, &error))
        return refuse(host::kExitBadScenario, error);
    engine->rootContext()->setContextProperty(QStringLiteral("signalLog"), session->signalLog());
    return kGoOn;
}

// Without a window nobody looks at the log and the panel unless pictures of
// the whole window are taken (a client may ask for them): they are made from
// the start then, so that they look as they would have all along, and
// otherwise when a command names an item of theirs.
bool needsChrome(const host::Options& options, const host::Scenario& scenario) {
    return !options.offscreen || (!options.screenshotDir.isEmpty() &&
                                  (!options.control.isEmpty() || host::picturesWindow(scenario)));
}

// The window around the display, handed to the session; without its log and
// panel when chrome is false.
Verdict loadWindow(QQmlApplicationEngine* engine, host::Session* session, bool chrome) {
    if (!chrome)
        engine->setInitialProperties({{QStringLiteral("chrome"), false}});
    engine->load(QUrl(QStringLiteral("qrc:/qml/window/main.qml")));
    if (engine->rootObjects().isEmpty())
        return refuse(host::kExitScreensNotLoaded, QStringLiteral("the QML screens did not load"));
    QString error;
    if (!session->attachWindow(engine->rootObjects().first(), &error))
        return refuse(host::kExitScreensNotLoaded, error);
    return kGoOn;
}

// The screens in the window's display, built-in or from --qml's folder; the
// session and the panel follow the display.
Verdict loadScreens(QQmlApplicationEngine* engine, host::ScreenLoader* screens,
                    host::Session* session, host::PanelServer* panel) {
    QObject::connect(screens, &host::ScreenLoader::displayChanged, session,
                     &host::Session::setDisplay);
    QObject::connect(screens, &host::ScreenLoader::displayChanged, panel,
                     [panel](QQuickItem* display) { panel->setDisplay(display); });
    panel->setWindow(qobject_cast<QQuickWindow*>(engine->rootObjects().first()));
    session->setScreensState([screens] { return screens->state(); });
    QString error;
    if (!screens->attach(qobject_cast<QQuickWindow*>(engine->rootObjects().first()), &error))
        return refuse(host::kExitScreensNotLoaded, error);
    // The screens the scenario names are ones the display declares.
    if (!session->checkScreens(&error))
        return refuse(host::kExitBadScenario, error);
    return kGoOn;
}

// Plays the scenario until the application's loop ends: at the scenario's end
// offscreen or with --exit-at-end, on `quit`, or on a stop signal.
void play(QGuiApplication& app, const host::Options& options, host::VirtualTime* virtualTime,
          host::Session* session) {
    // With a control socket or the panel the host stays up until `quit` or a signal.
    if ((options.offscreen || options.exitAtEnd) && options.control.isEmpty() &&
        options.panel.isEmpty())
        QObject::connect(session, &host::Session::scenarioEnded, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    QObject::connect(session, &host::Session::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    session->screensLoaded(
        qmlTexts(options.qmlDir.isEmpty() ? QStringLiteral(":/qml") : options.qmlDir));
    if (virtualTime != nullptr)
        virtualTime->start();
    session->play();
    host::execUntilStopped(app);
}

// The outputs written, the exit code of the run.
int finish(host::VirtualTime* virtualTime, host::Session* session, host::ControlServer* control,
           host::PanelServer* panel) {
    control->endPending();
    panel->endPending();
    int code = session->finish();
    if (virtualTime != nullptr)
        virtualTime->finish();
    // A stdout that was closed (a reader gone, `| head -1`) or cut by a limit
    // is an output that could not be written, like any other.
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed || std::ferror(stdout) != 0) {
        host::errorLine(QStringLiteral("cannot write the standard output: %1")
                            .arg(flushed ? QStringLiteral("a write to it failed")
                                         : QString::fromLocal8Bit(std::strerror(errno))));
        if (code == host::kExitOk)
            code = host::kExitWriteFailed;
    }
    // After SIGINT or SIGTERM: 0 once everything is written, 128 + the signal
    // when the recording, report or dump could not be.
    if (host::stopSignal() != 0 && code == host::kExitWriteFailed)
        code = host::exitBySignal(host::stopSignal());
    // Everything is written: what is left is teardown, which must not hang.
    // The control socket goes first, as the watchdog may cut the rest short.
    control->close();
    panel->close();
    host::armExitWatchdog(code);
    return code;
}

} // namespace

// The phases in order; each refused one ends the host with its one line. The
// objects live here, so that they go in the reverse order of their making.
int main(int argc, char** argv) {
    host::installSignalHandlers();
    // A pipe no one reads yet is given up on a stop signal.
    host::setStreamWait(host::waitForStop);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    host::Options options;
    if (const Verdict done = readCommandLine(args, &options))
        return *done;
    if (!options.exportQml.isEmpty())
        return exportBuiltInScreens(options);
    host::PanelOptions panelOptions;
    if (const Verdict refused = settleOptions(&options, &panelOptions))
        return *refused;
    host::PluginLoader plugin;
    host::Scenario scenario;
    if (const Verdict refused = loadPluginAndScenario(options, &plugin, &scenario))
        return *refused;

    prepareQt(options);
    // Qt Creator's QML debugger and profiler attach through -qmljsdebugger=...;
    // without that option no debug service is opened.
    QQmlDebuggingEnabler debugging(false);
    const std::unique_ptr<host::VirtualTime> virtualTime = makeVirtualTime(options);
    QtArguments qtArgs(args);
    QGuiApplication app(qtArgs.argc(), qtArgs.argv());
    app.setApplicationName(QStringLiteral("hmi-host"));
    host::SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &host::SignalWatcher::arrived, &app, &QCoreApplication::quit);

    host::Session session(options, scenario);
    host::ControlServer control(&session);
    host::PanelServer panel(&session);
    if (const Verdict refused =
            openSession(options, panelOptions, virtualTime.get(), &session, &control, &panel))
        return *refused;

    QQmlApplicationEngine engine;
    // A binding or handler that never returns is cut short after a stop signal,
    // so that the loop comes back and the outputs are written.
    const host::StuckWatch stuckWatch([&engine] { engine.setInterrupted(true); },
                                      [&engine] { engine.setInterrupted(false); });
    if (const Verdict refused = startPlugin(plugin, &engine, &session))
        return *refused;
    if (const Verdict refused = loadWindow(&engine, &session, needsChrome(options, scenario)))
        return *refused;
    // Live reload follows the files in real time, which the virtual clock does
    // not keep: there the folder is loaded once, like the built-in screens.
    host::ScreenLoader screens(&engine, options.qmlDir, !options.virtualTime);
    if (const Verdict refused = loadScreens(&engine, &screens, &session, &panel))
        return *refused;

    play(app, options, virtualTime.get(), &session);
    const int code = finish(virtualTime.get(), &session, &control, &panel);
    // Every output is written and closed: the teardown that follows frees
    // memory and nothing else, unless someone watches it (process_end.h).
    if (!host::tearsDown({host::builtToTearDown(), host::startsQmlDebugger(host::qtArguments(args)),
                          !options.qmlDir.isEmpty(),
                          host::preloadsLibrary(qEnvironmentVariable("LD_PRELOAD"))}))
        host::endProcess(code);
    return code;
}
