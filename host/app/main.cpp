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
#include <unistd.h>
#include <vector>

#include "app/options.h"
#include "app/plugin_loader.h"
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

} // namespace

int main(int argc, char** argv) {
    host::installSignalHandlers();
    // A pipe no one reads yet is given up on a stop signal.
    host::setStreamWait(host::waitForStop);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    host::Options options;
    QString message;
    switch (host::parseOptions(args, &options, &message)) {
    case host::ParseResult::Error:
        host::errorLine(message);
        return host::kExitUsage;
    case host::ParseResult::Help:
        std::fputs(message.toUtf8().constData(), stdout);
        return host::kExitOk;
    case host::ParseResult::Version:
        std::printf("hmi-host %s\n", AC_PROJECT_VERSION);
        return host::kExitOk;
    case host::ParseResult::Run:
        break;
    }
    QString error;
    if (!options.exportQml.isEmpty()) {
        const int files = host::exportScreens(options.exportQml, &error);
        if (files < 0) {
            host::errorLine(error);
            return host::kExitCannotCreate;
        }
        std::printf("exported %d files of the built-in screens to %s; run hmi-host --qml %s\n",
                    files, options.exportQml.toUtf8().constData(),
                    options.exportQml.toUtf8().constData());
        return host::kExitOk;
    }
    // Live reload follows changes to the files in real time, which the
    // virtual clock does not keep.
    if (options.virtualTime && !options.qmlDir.isEmpty()) {
        host::errorLine(QStringLiteral(
            "--virtual-time cannot follow --qml's live reload, which keeps real time"));
        return host::kExitUsage;
    }
    host::PanelOptions panelOptions;
    if (!options.panel.isEmpty()) {
        if (!host::parsePanelAddress(options.panel, &panelOptions.address, &error)) {
            host::errorLine(error);
            return host::kExitUsage;
        }
        if (options.virtualTime) {
            host::errorLine(QStringLiteral(
                "--virtual-time cannot keep --panel's live view, which follows real time"));
            return host::kExitUsage;
        }
        panelOptions.tokenFile = options.panelTokenFile;
        panelOptions.pageDir =
            host::installedDataPath(host::executableDir(), QStringLiteral(AC_INSTALL_BINDIR),
                                    QStringLiteral(AC_INSTALL_DATADIR "/panel"));
    }
    if (!options.qmlDir.isEmpty() && !host::checkScreensFolder(options.qmlDir, &error)) {
        host::errorLine(error);
        return host::kExitCannotStart;
    }
    if (options.plugin.isEmpty())
        options.plugin =
            host::installedPluginPath(host::executableDir(), QStringLiteral(AC_INSTALL_BINDIR),
                                      QStringLiteral(AC_INSTALL_PLUGINDIR));

    // Without a display (and no other platform asked for) run offscreen.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool noDisplay =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    options.offscreen = options.offscreen || platform == "offscreen" ||
                        options.platform == "offscreen" ||
                        (noDisplay && platform.isEmpty() && options.platform.isEmpty());
    if (options.virtualTime && !options.offscreen) {
        host::errorLine(QStringLiteral(
            "--virtual-time runs offscreen; a window would show the clock running ahead of you"));
        return host::kExitUsage;
    }
    if (options.offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A control socket that cannot be opened ends the host with its one line
    // before Qt can warn about the runtime folder.
    if (!options.control.isEmpty() && !host::checkControlPath(options.control, &error)) {
        host::errorLine(error);
        return host::kExitCannotStart;
    }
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

    // Load the plug-in and read the scenario before Qt starts, so that a wrong
    // path or file ends in one line and nothing else.
    host::PluginLoader plugin;
    if (!plugin.load(options.plugin, &error)) {
        host::errorLine(error);
        return host::kExitCannotStart;
    }
    host::Scenario scenario;
    if (!options.scenario.isEmpty() && !host::loadScenario(options.scenario, &scenario, &error)) {
        // Stopped while waiting for a pipe's writer: nothing has been written yet.
        if (host::stopSignal() != 0)
            return host::exitBySignal(host::stopSignal());
        host::errorLine(error);
        return host::kExitBadScenario;
    }
    if (options.scenario.isEmpty())
        scenario.endMs = host::kScenarioTailMs;

    if (!options.log)
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    if (options.offscreen)
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // Qt Creator's QML debugger and profiler attach through -qmljsdebugger=...;
    // without that option no debug service is opened.
    QQmlDebuggingEnabler debugging(false);
    // On the virtual clock the main thread's timers run on the host's own
    // dispatcher, which must be in place before the application exists; the
    // clock waits for the vehicle's threads before every turn of the loop.
    std::unique_ptr<host::VirtualTime> virtualTime;
    if (options.virtualTime)
        virtualTime.reset(new host::VirtualTime(options.control.isEmpty(), [] {
            if (!sim::idle())
                sim::waitIdle();
        }));
    // Qt gets its own options only: it would read ours as its -plugin and such.
    std::vector<QByteArray> qtArgs;
    for (const QString& a : host::qtArguments(args))
        qtArgs.push_back(a.toLocal8Bit());
    std::vector<char*> qtArgv;
    qtArgv.reserve(qtArgs.size() + 1);
    for (QByteArray& a : qtArgs)
        qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgs.size());
    QGuiApplication app(qtArgc, qtArgv.data());
    app.setApplicationName(QStringLiteral("hmi-host"));

    host::SignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &host::SignalWatcher::arrived, &app, &QCoreApplication::quit);

    host::Session session(options, scenario);
    session.setVirtualTime(virtualTime.get());
    if (!session.open(&error)) {
        host::errorLine(error);
        return host::stopSignal() != 0 ? host::exitBySignal(host::stopSignal())
                                       : host::kExitCannotCreate;
    }
    host::ControlServer control(&session);
    if (!options.control.isEmpty() && !control.listen(options.control, &error)) {
        host::errorLine(error);
        return host::kExitCannotStart;
    }
    host::PanelServer panel(&session);
    if (!options.panel.isEmpty() && !panel.listen(panelOptions, &error)) {
        host::errorLine(error);
        return host::kExitCannotStart;
    }
    session.boot();

    QQmlApplicationEngine engine;
    // A binding or handler that never returns is cut short after a stop signal,
    // so that the loop comes back and the outputs are written.
    const host::StuckWatch stuckWatch([&engine] { engine.setInterrupted(true); },
                                      [&engine] { engine.setInterrupted(false); });
    engine.rootContext()->setContextProperty(QStringLiteral("vehicle"), session.model());

    // The controller must be in the context before any screen binds to it.
    QObject* controller = nullptr;
    QVector<host::CapturedSignal> startup;
    {
        host::StartupSignals capture;
        if (!plugin.start(engine.rootContext(), QStringLiteral("acCtrl"), &controller, &error)) {
            host::errorLine(error);
            return host::kExitPluginNotStarted;
        }
        startup = capture.take(controller);
    }
    if (!session.started(controller, startup, &error)) {
        host::errorLine(error);
        return host::kExitBadScenario;
    }
    engine.rootContext()->setContextProperty(QStringLiteral("signalLog"), session.signalLog());

    // Without a window nobody looks at the log and the panel unless pictures of
    // the whole window are taken (a client may ask for them): they are made from
    // the start then, so that they look as they would have all along, and
    // otherwise when a command names an item of theirs.
    const bool windowPictures = !options.screenshotDir.isEmpty() &&
                                (!options.control.isEmpty() || host::picturesWindow(scenario));
    if (options.offscreen && !windowPictures)
        engine.setInitialProperties({{QStringLiteral("chrome"), false}});
    engine.load(QUrl(QStringLiteral("qrc:/qml/window/main.qml")));
    if (engine.rootObjects().isEmpty()) {
        host::errorLine(QStringLiteral("the QML screens did not load"));
        return host::kExitScreensNotLoaded;
    }
    if (!session.attachWindow(engine.rootObjects().first(), &error)) {
        host::errorLine(error);
        return host::kExitScreensNotLoaded;
    }
    host::ScreenLoader screens(&engine, options.qmlDir);
    QObject::connect(&screens, &host::ScreenLoader::displayChanged, &session,
                     &host::Session::setDisplay);
    QObject::connect(&screens, &host::ScreenLoader::displayChanged, &panel,
                     [&panel](QQuickItem* display) { panel.setDisplay(display); });
    panel.setWindow(qobject_cast<QQuickWindow*>(engine.rootObjects().first()));
    session.setScreensState([&screens] { return screens.state(); });
    if (!screens.attach(qobject_cast<QQuickWindow*>(engine.rootObjects().first()), &error)) {
        host::errorLine(error);
        return host::kExitScreensNotLoaded;
    }

    // With a control socket or the panel the host stays up until `quit` or a signal.
    if ((options.offscreen || options.exitAtEnd) && options.control.isEmpty() &&
        options.panel.isEmpty())
        QObject::connect(&session, &host::Session::scenarioEnded, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    QObject::connect(&session, &host::Session::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    session.screensLoaded(
        qmlTexts(options.qmlDir.isEmpty() ? QStringLiteral(":/qml") : options.qmlDir));
    if (virtualTime != nullptr)
        virtualTime->start();
    session.play();
    host::execUntilStopped(app);
    control.endPending();
    panel.endPending();
    int code = session.finish();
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
    if (host::stopSignal() != 0 && code != host::kExitOk && !session.hasFailed())
        code = host::exitBySignal(host::stopSignal());
    // Everything is written: what is left is teardown, which must not hang.
    // The control socket goes first, as the watchdog may cut the rest short.
    control.close();
    panel.close();
    host::armExitWatchdog(code);
    return code;
}
