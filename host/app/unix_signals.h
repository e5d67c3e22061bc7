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

#include <QObject>
#include <QSocketNotifier>
#include <QString>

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

// What the fatal-signal line names; copied into fixed buffers so that the
// handler reads no Qt object.
void notePlaying(const QString& file, int line);
void notePartialRecording(const QString& path);

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    SignalWatcher();
    // The signal that arrived first, or 0.
    int caught() const { return m_caught; }

signals:
    void arrived(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_caught = 0;
};

} // namespace host

#endif
