#include "app/process_end.h"

#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

// The sanitizers' runtimes check at exit; a build with one of them keeps the
// teardown even when made without AC_SANITIZE (by CMAKE_CXX_FLAGS, say).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define AC_SANITIZER_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define AC_SANITIZER_AT_EXIT 1
#endif
#endif

namespace host {

bool tearsDown(const ProcessEnd& end) {
    return end.builtToTearDown || end.qmlDebugger || end.ownScreens || end.preloaded;
}

bool preloadsLibrary(const QString& ldPreload) {
    // The loader takes the names apart at spaces and colons.
    static const QRegularExpression separators(QStringLiteral("[ :]"));
    const QStringList names = ldPreload.split(separators, Qt::SkipEmptyParts);
    for (const QString& name : names)
        if (!name.section('/', -1).startsWith(QLatin1String("vgpreload_")))
            return true;
    return false;
}

bool startsQmlDebugger(const QStringList& qtArguments) {
    // Qt takes its options with one dash or two, the value after '='.
    static const QRegularExpression option(QStringLiteral("^--?qmljsdebugger(=|$)"));
    for (const QString& a : qtArguments)
        if (option.match(a).hasMatch())
            return true;
    return false;
}

bool builtToTearDown() {
#if defined(AC_TEARDOWN_AT_END) || defined(AC_SANITIZER_AT_EXIT)
    return true;
#else
    return false;
#endif
}

void endProcess(int code) {
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace host
