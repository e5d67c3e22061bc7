#ifndef HOST_PLUGIN_LOADER_H
#define HOST_PLUGIN_LOADER_H

// Loads the plug-in by path at run time, the way the HMI host of the car does,
// and starts it with a QML context.

#include <QLibrary>
#include <QString>

class QObject;
class QQmlContext;

namespace host {

// Where an installed host finds the plug-in: the host's executable sits in
// appDir, which is <prefix>/binDir; the plug-in is <prefix>/pluginDir, or
// pluginDir itself when that is absolute. Neither the working folder nor the
// name the host was started by takes part.
QString installedPluginPath(const QString& appDir, const QString& binDir, const QString& pluginDir);
// The same for any installed file or folder: <prefix>/path, or path itself
// when that is absolute.
QString installedDataPath(const QString& appDir, const QString& binDir, const QString& path);

// The folder of the running executable, symlinks resolved: what
// QCoreApplication::applicationDirPath() says, also before there is one.
QString executableDir();

class PluginLoader {
public:
    // Loads the library and resolves CreateAppControl.
    bool load(const QString& path, QString* error);
    // Calls CreateAppControl and returns the controller published under name.
    bool start(QQmlContext* context, const QString& name, QObject** controller, QString* error);

private:
    using CreateFn = void (*)(void*, const QString&, void (*)(void*, int), void*);
    QLibrary m_library;
    CreateFn m_create = nullptr;
};

} // namespace host

#endif
