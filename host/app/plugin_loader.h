#ifndef HOST_PLUGIN_LOADER_H
#define HOST_PLUGIN_LOADER_H

// Loads the plug-in by path at run time, the way the HMI host of the car does,
// and starts it with a QML context.

#include <QLibrary>
#include <QString>

class QObject;
class QQmlContext;

namespace host {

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
