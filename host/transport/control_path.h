#ifndef HOST_CONTROL_PATH_H
#define HOST_CONTROL_PATH_H

// Where a control socket lives: a PATH with a slash as given, a bare name in
// $XDG_RUNTIME_DIR (the user's own folder), or without one in a private
// runtime folder of the user's in the temporary folder. hmi-host and hmi-ctl
// resolve names the same way.

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

// The runtime folder used without $XDG_RUNTIME_DIR, as Qt's own fallback
// is: owner-only, in the temporary folder.
inline QString fallbackRuntimeDir() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("hmi-host-runtime-%1").arg(::getuid()));
}

inline QString controlSocketPath(const QString& nameOrPath) {
    if (nameOrPath.contains('/'))
        return nameOrPath;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = fallbackRuntimeDir();
    return QDir(runtime).filePath(nameOrPath);
}

// The fallback folder is made when missing, and refused unless it is a real
// folder of the user's that no one else may enter: in the shared temporary
// folder another user could have made it first, to take the socket's name or
// answer for the host. Other folders are the user's own business.
inline bool checkRuntimeFolder(const QString& socketPath, QString* why) {
    const QString folder = fallbackRuntimeDir();
    if (QFileInfo(socketPath).absolutePath() != folder)
        return true;
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        *why = QStringLiteral("cannot make the runtime folder %1: %2")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *why =
            QStringLiteral("the runtime folder %1 is not the user's own and private").arg(folder);
        return false;
    }
    return true;
}

// What listen() refuses before it touches anything, checked again before Qt
// starts so that the refusal is the host's one line: a path that is there but
// no socket, or a private runtime folder that is not private.
inline bool checkControlPath(const QString& socketPath, QString* why) {
    struct stat st {};
    if (::lstat(QFile::encodeName(socketPath).constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
        *why =
            QStringLiteral("cannot open the control socket %1: it is not a socket").arg(socketPath);
        return false;
    }
    QString folder;
    if (!checkRuntimeFolder(socketPath, &folder)) {
        *why = QStringLiteral("cannot open the control socket %1: %2").arg(socketPath, folder);
        return false;
    }
    return true;
}

} // namespace host

#endif
