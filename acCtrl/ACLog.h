#ifndef ACLOG_H
#define ACLOG_H

// Tracing of the plug-in. Debug-stream lines go to the logging category
// "acctrl" and are formatted only when both it and the default category have
// debug output enabled, so "acctrl.debug=false" quiets the plug-in alone and a
// host's "default.debug=false" still quiets it too. A filtered line costs one
// check. ziv_debug_log filters by module and level inside the platform library
// before it formats; app_errorlog_output lines are always written.

#include <QDebug>
#include <QLoggingCategory>

#include "ziv_log.h"

Q_DECLARE_LOGGING_CATEGORY(acLog)

// The default category first: it is the one hosts filter today.
inline bool acDebugEnabled() {
    return QLoggingCategory::defaultCategory()->isDebugEnabled() && acLog().isDebugEnabled();
}

// One line of the category, without the check (inside an acDebugEnabled() block).
#define AC_DEBUG_LINE                                                                              \
    QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC,                     \
                   acLog().categoryName())                                                         \
        .debug()

// Usage: AC_DEBUG << "text" << value;
#define AC_DEBUG                                                                                   \
    if (!acDebugEnabled()) {                                                                       \
    } else                                                                                         \
        AC_DEBUG_LINE

// "%s,m_rpc_info = %d\n" and its siblings: the missing handle prints as the int 0.
// A macro keeps the literal format in sight of the compiler's printf check.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define AC_MISSING_HANDLE(format, where) app_errorlog_output("HMI", "LOG_ERR", format, where, 0)

#endif
