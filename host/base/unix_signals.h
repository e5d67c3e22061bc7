#ifndef HOST_UNIX_SIGNALS_H
#define HOST_UNIX_SIGNALS_H

// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the host the ordinary
// way, through the event loop, so that the recording and the state dump are
// written. The handler only writes the signal's number into a socket pair that
// the loop watches. SIGPIPE and SIGXFSZ are ignored: a closed stdout or a
// file-size limit makes a write fail, which the host reports like any other.
//
// A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) prints one line
// with async-signal-safe calls only, naming the signal, the scenario line
// being played and where the recording so far lies, and is then raised again
// so that the core dump and the exit status are what they would have been.

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <functional>
#include <memory>

namespace host {

// Installs the handlers; call before anything that may take long.
void installSignalHandlers();

// The host ends with code within kWatchdogSeconds whatever it waits on by
// then: armed once the outputs are written, for Qt's teardown (which can wait
// on a debug client that went away). The first SIGINT, SIGTERM or SIGHUP arms
// it too, with 128 + the signal, for an event loop that does not come back.
constexpr unsigned kWatchdogSeconds = 5;
void armExitWatchdog(int code);

// The first SIGINT, SIGTERM or SIGHUP that arrived, or 0; set by the handler
// itself, so true also before any event loop has run.
int stopSignal();
// Waits up to ms for such a signal; true once one has arrived. For waits
// outside the event loop (a pipe with no one at its other end yet).
bool waitForStop(int ms);

// QCoreApplication::exec(), which forgets a quit() that came before it: a
// stop signal taken while the host starts, in a loop of its own (a screenshot
// at time 0 waits for its frame in one). After a stop signal it ends at once.
int execUntilStopped(QCoreApplication& app);

// While one lives, interrupt runs on a thread of its own when the event loop
// has not taken a stop signal within kStuckMilliseconds (a script that never
// returns, say), so that the loop comes back and the outputs are written; the
// loop taking the signal then runs resume on its own thread. Neither runs
// once it is destroyed.
constexpr int kStuckMilliseconds = 1000;
class StuckWatch {
public:
    StuckWatch(std::function<void()> interrupt, std::function<void()> resume);
    ~StuckWatch();
    StuckWatch(const StuckWatch&) = delete;
    StuckWatch& operator=(const StuckWatch&) = delete;
};

// What the fatal-signal line names; copied into fixed buffers so that the
// handler reads no Qt object.
void notePlaying(const QString& file, int line);
void notePartialRecording(const QString& path);

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    SignalWatcher();

signals:
    void arrived(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace host

#endif
