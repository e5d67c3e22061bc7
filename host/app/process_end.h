#ifndef HOST_PROCESS_END_H
#define HOST_PROCESS_END_H

// The end of hmi-host's process. Once every output is written and closed, what
// is left is freeing what the run made: the screens, the window, the QML engine
// and Qt. With the built-in screens nobody sees any of it (none of them runs
// anything when destroyed, and the controller and its bridge live until the
// process ends either way), so the process ends there, without it. The
// teardown is kept where someone watches it:
// - a build made to tear down (AC_TEARDOWN_AT_END, on with AC_SANITIZE, and
//   any build with AddressSanitizer or ThreadSanitizer): the leak and race
//   checks run at exit and need everything freed and every thread joined;
// - a QML debugger or profiler client (-qmljsdebugger=...), to which the
//   engine's end is a message;
// - the screens of --qml DIR, whose Component.onDestruction handlers run then;
// - a library preloaded into the process (LD_PRELOAD), whose destructors run
//   at exit (acctrl-capture writes its last records then). Valgrind's own
//   (vgpreload_*) are no such library: the tool sees the end either way, and
//   a leak check under memcheck wants a build with AC_TEARDOWN_AT_END.

#include <QStringList>

namespace host {

struct ProcessEnd {
    bool builtToTearDown = false;
    bool qmlDebugger = false;
    bool ownScreens = false;
    bool preloaded = false;
};

// Whether the run tears everything down before the process ends.
bool tearsDown(const ProcessEnd& end);
// Whether LD_PRELOAD's value names a library other than valgrind's own.
bool preloadsLibrary(const QString& ldPreload);
// Whether Qt's own arguments start a QML debug service.
bool startsQmlDebugger(const QStringList& qtArguments);
// Whether this build tears down at the end whatever the run.
bool builtToTearDown();
// Ends the process with code at once: the standard streams flushed, no
// destructors, no exit handlers.
[[noreturn]] void endProcess(int code);

} // namespace host

#endif
