#ifndef HOST_CONTROL_H
#define HOST_CONTROL_H

// --control PATH: live control over a local socket. Each line a client sends
// runs as a scenario line without its time, through the session's one
// executor; the answer is zero or more data lines and then `ok` or
// `error: MESSAGE`. After `trace on` the client also gets `trace: LINE` lines
// between answers. The socket is the transport only: what a line may do is
// what the command language allows.

#include <QSocketNotifier>
#include <QStringList>

#include <memory>
#include <sys/types.h>

#include "commands/commands.h"
#include "transport/line_runner.h"

class QLocalSocket;

namespace host {

class Session;

class ControlServer;

class ControlClient : public QObject, public Source {
public:
    // A line longer than this ends the connection.
    static constexpr int kMaxLine = 64 * 1024;
    // Output a client has not read: its own bound, and that of all clients.
    static constexpr qint64 kMaxUnread = qint64(16) << 20;
    static constexpr qint64 kMaxUnreadTotal = qint64(32) << 20;

    // Owned by the server, which goes before the session does.
    ControlClient(QLocalSocket* socket, Session* session, ControlServer* server);
    ~ControlClient() override;

    void output(const QString& line) override;
    void setTrace(bool on) override;
    bool isClient() const override { return true; }

    qint64 unread() const;
    // The session ends: a pending expectation goes into the report as not finished.
    void endPending();
    // Ends the connection of a client that stopped reading, with one line.
    void drop(const char* why);

private:
    void readLines();
    void runLine(const QByteArray& raw);
    void answer(bool ok, const QString& message);
    void closed();
    void send(const QString& line);

    QLocalSocket* m_socket;
    Session* m_session;
    ControlServer* m_server;
    QByteArray m_buffer;
    QStringList m_data; // data lines of the answer being built
    LineRunner m_runner{m_session, this};
    bool m_busy = false; // a command of this client has not settled yet
    bool m_trace = false;
    bool m_closed = false;
    QMetaObject::Connection m_traceConnection;
};

class ControlServer : public QObject {
public:
    explicit ControlServer(Session* session);
    ~ControlServer() override;

    // Listens on path, which must not exist or be a socket no one answers on
    // (left by a host that crashed: it is taken over); the socket is the
    // user's alone. Another host's live socket, or any other file, refuses.
    bool listen(const QString& path, QString* error);

    // Before the reports are written: the clients' pending expectations count
    // as not finished.
    void endPending();

    // Stops listening and removes the socket file while it is still this
    // host's own: once the outputs are written, before a teardown that may be
    // cut short. The destructor does it too.
    void close();

    // Drops the clients with the most unread output until all of them
    // together stay within ControlClient::kMaxUnreadTotal.
    void boundUnread();

private:
    void accept();
    void refuseOne(int error);

    Session* m_session;
    // The listening socket is the host's own, not a QLocalServer: that one
    // closes for good when accept() fails (out of descriptors) and removes
    // the socket file by name, also when it is another host's by then.
    int m_fd = -1;
    int m_spare = -1; // a descriptor held back to refuse a client with
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    bool m_refusedOnce = false;
};

} // namespace host

#endif
