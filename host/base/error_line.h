#ifndef HOST_ERROR_LINE_H
#define HOST_ERROR_LINE_H

// The host's one form of a message on stderr: "hmi-host: MESSAGE".

#include <QString>

#include <cstdio>

namespace host {

inline void errorLine(const QString& message) {
    std::fprintf(stderr, "hmi-host: %s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace host

#endif
