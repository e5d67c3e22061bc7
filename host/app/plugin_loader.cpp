/*
 * Finds where an installed host's plug-in lies, loads it and starts it with a QML context. load()
 * must have returned true before start() is called, because start() calls the entry point that
 * load() resolved without testing it. Both return false and explain themselves in *error.
 */
#include "app/plugin_loader.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlContext>

namespace host {

namespace {
// The starting values describe a plug-in that never reported: no calls, and a result that is not
// the 1 that start() wants.
struct Completion {
    int calls = 0;
    int result = -1;
};

void completed(void* loaderData, int result) {
    Completion* c = static_cast<Completion*>(loaderData);
    ++c->calls;
    c->result = result;
}
} // namespace

QString installedPluginPath(const QString& appDir, const QString& binDir,
                            const QString& pluginDir) {
    return installedDataPath(appDir, binDir, pluginDir + QStringLiteral("/libacCtrl.so"));
}

// With binDir "bin" and path "lib/x" the way from bin is "../lib/x", so appDir /opt/h/bin gives
// /opt/h/lib/x.
QString installedDataPath(const QString& appDir, const QString& binDir, const QString& path) {
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // Both are under the same prefix: climb from bin/ to it.
    const QString fromBin =
        QDir(QStringLiteral("/") + binDir).relativeFilePath(QStringLiteral("/") + path);
    return QDir::cleanPath(appDir + '/' + fromBin);
}

QString executableDir() {
    // The kernel's link names the file that runs, whatever argv[0] says.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

bool PluginLoader::load(const QString& path, QString* error) {
    // The file itself, so that its $ORIGIN is where it really lies.
    const QFileInfo info(path);
    m_library.setFileName(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
    if (!m_library.load()) {
        *error = QStringLiteral("cannot load the plug-in: %1").arg(m_library.errorString());
        return false;
    }
    m_create = reinterpret_cast<CreateFn>(m_library.resolve("CreateAppControl"));
    if (m_create == nullptr) {
        *error = QStringLiteral("%1 has no entry point CreateAppControl").arg(m_library.fileName());
        return false;
    }
    return true;
}

bool PluginLoader::start(QQmlContext* context, const QString& name, QObject** controller,
                         QString* error) {
    Completion done;
    // done lives on this stack frame and is judged right after the call, so the plug-in has to
    // report before CreateAppControl returns: exactly once, with result 1.
    m_create(context, name, completed, &done);
    if (done.calls != 1 || done.result != 1) {
        *error = QStringLiteral("the plug-in reported %1 completion(s), result %2")
                     .arg(done.calls)
                     .arg(done.result);
        return false;
    }
    *controller = context->contextProperty(name).value<QObject*>();
    if (*controller == nullptr) {
        *error = QStringLiteral("the plug-in published no controller as '%1'").arg(name);
        return false;
    }
    return true;
}

} // namespace host
