#ifndef ACLOG_H
#define ACLOG_H

// Tracing of the plug-in. Debug-stream lines are formatted only when the
// default category has debug output enabled: a filtered line costs one check.
// ziv_debug_log filters by module and level inside the platform library before
// it formats; app_errorlog_output lines are always written.

#include <QDebug>
#include <QLoggingCategory>

#include "ziv_log.h"

inline bool acDebugEnabled() {
    return QLoggingCategory::defaultCategory()->isDebugEnabled();
}

// Usage: AC_DEBUG << "text" << value;
#define AC_DEBUG                                                                                   \
    if (!acDebugEnabled()) {                                                                       \
    } else                                                                                         \
        qDebug()

// "%s,m_rpc_info = %d\n" and its siblings: the missing handle prints as the int 0.
// A macro keeps the literal format in sight of the compiler's printf check.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define AC_MISSING_HANDLE(format, where) app_errorlog_output("HMI", "LOG_ERR", format, where, 0)

#endif
