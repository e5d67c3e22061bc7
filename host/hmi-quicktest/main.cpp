// hmi-quicktest: runs Qt Quick Test files against the real plug-in and the
// simulated vehicle. Like hmi-host it loads libacCtrl.so by path, starts it with
// the engine's root context under the name `acCtrl` and puts the simulated
// vehicle behind it; the tests get `vehicle` and `pixels` too, and import the
// helpers as `import AcCtrl.Testing 1.0`.
//
//   hmi-quicktest [--plugin PATH] [--screens DIR] [--test-timeout SECONDS]
//                 [Qt Quick Test options]
//
// --plugin        the plug-in (default: where hmi-host finds it)
// --screens       the folder of screens that ScreenTestCase.createScreen()
//                 loads from (default: the folder of -input)
// --test-timeout  the time limit of each test function (time_limit.h)
// Everything else goes to Qt Quick Test: -input FILE|DIR, -functions, -o, ...

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QtQuickTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "app/plugin_loader.h"
#include "base/output.h"
#include "listing.h"
#include "testing.h"
#include "time_limit.h"
#include "transport/control_path.h"
#include "vehicle.h"

namespace {

[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "hmi-quicktest: %s\n", message.toUtf8().constData());
    std::exit(2);
}

QString besideRunner(const QString& path) {
    return QDir(host::executableDir()).absoluteFilePath(path);
}

class Setup : public QObject {
    Q_OBJECT
public:
    // A listing (-functions) only compiles the files: no plug-in, no limit.
    Setup(QString plugin, QString screens, quicktest::TimeLimit* limit)
        : m_pluginPath(std::move(plugin)), m_screens(std::move(screens)), m_limit(limit) {}

public slots:
    void applicationAvailable() {
        // Offscreen there is no OpenGL: the software scene graph, as hmi-host
        // uses there, unless the caller chose one.
        if (QGuiApplication::platformName() == QLatin1String("offscreen") &&
            qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        sim::setDebugCapture(false);
        sim::setResponder(&m_vehicle);
        if (m_limit == nullptr)
            return;
        // The runner finds the plug-in where hmi-host does, and its module in
        // share/acctrl/qml beside bin/, installed and in the build tree alike.
        if (m_pluginPath.isEmpty())
            m_pluginPath =
                host::installedPluginPath(host::executableDir(), QStringLiteral(AC_INSTALL_BINDIR),
                                          QStringLiteral(AC_INSTALL_PLUGINDIR));
        QString error;
        if (!m_plugin.load(m_pluginPath, &error))
            fail(error);
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(besideRunner(QStringLiteral(AC_QML_MODULES)));
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("vehicle"), &m_testVehicle);
        context->setContextProperty(QStringLiteral("pixels"), &m_pixels);
        context->setContextProperty(QStringLiteral("screensFolder"), screensUrl());
        if (m_limit == nullptr)
            return;
        m_limit->watch(engine);
        // The plug-in starts once per process, as in the car; every later engine
        // (one per test file) is handed the same controller.
        if (m_controller == nullptr) {
            QString error;
            if (!m_plugin.start(context, QStringLiteral("acCtrl"), &m_controller, &error))
                fail(error);
            m_testVehicle.setStarted();
        } else {
            context->setContextProperty(QStringLiteral("acCtrl"), m_controller);
        }
    }

    void cleanupTestCase() {
        // Let the vehicle's last notifications land before the process goes.
        sim::setResponder(nullptr);
        sim::waitIdle();
        sim::stopWorkers();
    }

private:
    QString screensUrl() const {
        if (m_screens.isEmpty())
            return QString();
        return QUrl::fromLocalFile(QFileInfo(m_screens).absoluteFilePath()).toString();
    }

    QString m_pluginPath;
    QString m_screens;
    quicktest::TimeLimit* m_limit;
    sim::vehicle::Vehicle m_vehicle{sim::Delivery::WorkerThread};
    host::PluginLoader m_plugin;
    QObject* m_controller = nullptr;
    quicktest::TestVehicle m_testVehicle{&m_vehicle};
    quicktest::Pixels m_pixels;
};

} // namespace

const char kOwnHelp[] =
    // One line: help2man takes the next as the description.
    "Usage: hmi-quicktest [--plugin PATH] [--screens DIR] [--test-timeout SECONDS] [Qt Quick "
    "Test options]\n"
    "Runs Qt Quick Test files against the plug-in and the simulated vehicle.\n"
    "\n"
    "Options of the runner:\n"
    "  --plugin PATH       the plug-in to load (default: where hmi-host finds it)\n"
    "  --screens DIR       the folder ScreenTestCase.createScreen() loads screens\n"
    "                      from (default: the folder of -input)\n"
    "  --test-timeout SECONDS\n"
    "                      the time limit of each test function, each data row\n"
    "                      on its own (default: QTEST_FUNCTION_TIMEOUT in\n"
    "                      milliseconds, else 300); a function over it fails,\n"
    "                      named with the limit, and the run ends there with\n"
    "                      the number of failures as its exit code\n"
    "  --version           the runner's version\n"
    "  --help              this text, then Qt Quick Test's own options\n"
    "  -functions          lists the test functions of the -input files, one\n"
    "                      CASE::FUNCTION() a line on stdout, and runs nothing\n"
    "\n";

// Whether path names the file of -input (or one in its folder): -o must not
// replace a test.
bool isInput(const QString& path, const QString& input) {
    if (input.isEmpty())
        return false;
    const QFileInfo out(path);
    const QFileInfo in(input);
    const QString target = out.exists() ? out.canonicalFilePath()
                                        : QFileInfo(out.absolutePath()).canonicalFilePath() +
                                              QLatin1Char('/') + out.fileName();
    if (in.isDir())
        return QFileInfo(target).absolutePath() == in.canonicalFilePath() &&
               target.endsWith(QLatin1String(".qml"));
    return target == in.canonicalFilePath();
}

// The limit of each test function: --test-timeout's SECONDS, else
// QTEST_FUNCTION_TIMEOUT's milliseconds as Qt takes them for C++ tests, else
// Qt's default of 5 minutes. *text becomes the limit as the failure names it.
bool timeLimit(const QString& option, std::chrono::milliseconds* limit, QString* text) {
    QString error;
    const QByteArray fromEnvironment = qgetenv("QTEST_FUNCTION_TIMEOUT");
    bool ok = true;
    if (!option.isNull())
        ok = quicktest::parseSeconds(option, limit, &error);
    else if (!fromEnvironment.trimmed().isEmpty())
        ok = quicktest::parseEnvironmentLimit(fromEnvironment, limit, &error);
    else
        *limit = std::chrono::minutes(5);
    if (!ok) {
        std::fprintf(stderr, "hmi-quicktest: %s\n", error.toUtf8().constData());
        return false;
    }
    const QString seconds = QString::number(double(limit->count()) / 1000, 'g', 12);
    if (!option.isNull())
        *text = QStringLiteral("%1 s (--test-timeout %2)").arg(seconds, option);
    else if (!fromEnvironment.trimmed().isEmpty())
        *text = QStringLiteral("%1 s (QTEST_FUNCTION_TIMEOUT=%2)")
                    .arg(seconds, QString::fromLocal8Bit(fromEnvironment.trimmed()));
    else
        *text = QStringLiteral("%1 s (the default; see --test-timeout)").arg(seconds);
    return true;
}

int main(int argc, char** argv) {
    // The runner's own options come out before Qt Quick Test reads the rest.
    QString plugin, screens, input, limitText;
    bool listing = false;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("hmi-quicktest %s\n", AC_PROJECT_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-help") == 0) {
            std::fputs(kOwnHelp, stdout);
            std::fflush(stdout);
            // Qt Quick Test prints its part from inside an application, which
            // needs no display for that.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        if (std::strcmp(argv[i], "-input") == 0 && i + 1 < argc)
            input = QString::fromLocal8Bit(argv[i + 1]);
    }
    // Qt Test would open each -o file by its path itself; the runner opens it
    // the way every output here is written and hands Qt Test the descriptor's
    // name, putting the file in place once the tests have run.
    std::vector<std::unique_ptr<host::OutputFile>> outputs;
    std::vector<QString> outputPaths;
    std::deque<QByteArray> outputArgs;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--plugin") == 0 || std::strcmp(argv[i], "--screens") == 0 ||
            std::strcmp(argv[i], "--test-timeout") == 0) {
            if (!hasValue) {
                std::fprintf(stderr, "hmi-quicktest: %s needs a value\n", argv[i]);
                return 2;
            }
            // An unset variable in a test's command line is a mistake, not
            // the default (--test-timeout says so with its own line).
            if (argv[i + 1][0] == '\0' && argv[i][2] != 't') {
                std::fprintf(stderr, "hmi-quicktest: %s needs a value (%s), not an empty one\n",
                             argv[i], argv[i][2] == 'p' ? "PATH" : "DIR");
                return 2;
            }
            (argv[i][2] == 'p'   ? plugin
             : argv[i][2] == 's' ? screens
                                 : limitText) = QString::fromLocal8Bit(argv[i + 1]);
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "-functions") == 0)
            listing = true;
        if (std::strcmp(argv[i], "-input") == 0 && hasValue)
            input = QString::fromLocal8Bit(argv[i + 1]);
        if (std::strcmp(argv[i], "-o") == 0 && hasValue) {
            // FILE or FILE,FORMAT; "-" is stdout.
            const QByteArray value(argv[i + 1]);
            const int comma = value.indexOf(',');
            const QString path = QString::fromLocal8Bit(value.left(comma));
            if (isInput(path, input)) {
                std::fprintf(stderr, "hmi-quicktest: -o %s would replace a test file of -input\n",
                             path.toUtf8().constData());
                return 2;
            }
            if (path != QLatin1String("-")) {
                QString why;
                auto out = host::OutputFile::open(path, host::OutputFile::Kind::Whole, &why);
                if (out == nullptr) {
                    // Returned, not exited: the files opened so far go.
                    std::fprintf(stderr, "hmi-quicktest: cannot write %s: %s\n",
                                 path.toUtf8().constData(), why.toUtf8().constData());
                    return 2;
                }
                outputArgs.push_back("/proc/self/fd/" + QByteArray::number(out->handle()) +
                                     (comma < 0 ? QByteArray() : value.mid(comma)));
                outputs.push_back(std::move(out));
                outputPaths.push_back(path);
                args.push_back(argv[i]);
                args.push_back(outputArgs.back().data());
                ++i;
                continue;
            }
        }
        args.push_back(argv[i]);
    }
    if (screens.isEmpty() && !input.isEmpty()) {
        const QFileInfo in(input);
        screens = in.isDir() ? in.filePath() : in.path();
    }
    args.push_back(nullptr);
    // Qt warns when it has to make a runtime folder up (a container, ssh):
    // the runner takes the host's private one, once checked, as hmi-host does.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QString why;
        const QString runtime = host::fallbackRuntimeDir();
        if (host::checkRuntimeFolder(runtime + QStringLiteral("/-"), &why))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    // The plug-in's debug stream stays quiet, as in hmi-host without --log;
    // QT_LOGGING_RULES in the environment still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    if (listing)
        quicktest::listFunctionsOnStdout();
    const auto commitOutputs = [&](int code) {
        for (size_t n = 0; n < outputs.size(); ++n) {
            QString why;
            if (!outputs[n]->commit(&why)) {
                std::fprintf(stderr, "hmi-quicktest: cannot write %s: %s\n",
                             outputPaths[n].toUtf8().constData(), why.toUtf8().constData());
                code = 2;
            }
        }
        return code;
    };
    std::unique_ptr<quicktest::TimeLimit> limit;
    if (!listing) {
        std::chrono::milliseconds ms;
        QString named;
        if (!timeLimit(limitText, &ms, &named))
            return 2;
        limit = std::make_unique<quicktest::TimeLimit>(ms, named, commitOutputs,
                                                       [&] { outputs.clear(); });
    }
    Setup setup(plugin, screens, limit.get());
    const int failed = quick_test_main_with_setup(int(args.size()) - 1, args.data(),
                                                  "hmi-quicktest", nullptr, &setup);
    QString overdue;
    if (limit != nullptr && limit->stop(&overdue)) {
        // The reports would read as a pass: none is written.
        std::fprintf(stderr, "hmi-quicktest: %s; the run ends without its reports\n",
                     overdue.toUtf8().constData());
        return 1;
    }
    return commitOutputs(failed);
}

#include "main.moc"
