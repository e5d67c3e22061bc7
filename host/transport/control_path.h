#ifndef HOST_CONTROL_PATH_H
#define HOST_CONTROL_PATH_H

// Where a control socket lives: a PATH with a slash as given, a bare name in
// $XDG_RUNTIME_DIR (the user's own folder), or in the temporary folder
// without one. hmi-host and hmi-ctl resolve names the same way.

#include <QDir>
#include <QString>

namespace host {

inline QString controlSocketPath(const QString& nameOrPath) {
    if (nameOrPath.contains('/'))
        return nameOrPath;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(nameOrPath);
}

} // namespace host

#endif
