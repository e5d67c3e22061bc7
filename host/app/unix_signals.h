#ifndef HOST_UNIX_SIGNALS_H
#define HOST_UNIX_SIGNALS_H

// SIGINT and SIGTERM end the host the ordinary way, through the event loop,
// so that the recording and the state dump are written. The handler only
// writes the signal's number into a socket pair that the loop watches.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace host {

// Installs the handlers; call before anything that may take long.
void installSignalHandlers();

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
