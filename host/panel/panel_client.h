#ifndef HOST_PANEL_CLIENT_H
#define HOST_PANEL_CLIENT_H

// One browser on the panel's channel. What it sends are command lines, run
// one at a time through the session's one executor as a control client's
// are; each is answered with its data lines and `ok` or `error: MESSAGE`.
// What it gets besides (the signal log, the state, the display) is live
// data that it may fall behind on: sent only while little of it is unread,
// and then the newest, so that a browser that stops reading costs a bounded
// amount of memory.

#include <QByteArray>
#include <QJsonObject>
#include <QQueue>
#include <QStringList>

#include "commands/commands.h"
#include "transport/line_runner.h"

class QWebSocket;

namespace host {

class Session;
class PanelServer;

class PanelClient : public QObject, public Source {
public:
    // Live data waits while more than this is unread.
    static constexpr qint64 kLiveBound = qint64(256) << 10;
    // Beyond this unread (answers and trace lines a client asked for), the
    // client is dropped.
    static constexpr qint64 kMaxUnread = qint64(8) << 20;
    // Lines sent while one still runs wait, up to this many.
    static constexpr int kMaxWaiting = 64;
    // A command line is a line; a message longer than this closes the connection.
    static constexpr quint64 kMaxMessage = quint64(64) << 10;
    static constexpr int kLogBacklog = 500;

    // Owned by the server, which goes before the session does.
    PanelClient(QWebSocket* socket, Session* session, PanelServer* server);
    ~PanelClient() override;

    void output(const QString& line) override;
    void setTrace(bool on) override;

    // Sends what is new of the live data, as far as the client keeps up.
    void catchUp();
    void endPending();
    // Any client's command, for the others to see.
    void ran(const QString& line, const QString& answer);
    qint64 unread() const;

private:
    void received(const QString& message);
    void runNext();
    void answered(int id, const QString& line, bool ok, const QString& message);
    void send(const QJsonObject& message);
    void closed();

    QWebSocket* m_socket;
    Session* m_session;
    PanelServer* m_server;
    LineRunner m_runner{m_session, this};
    QQueue<QPair<int, QString>> m_waiting; // id and line
    QStringList m_data;                    // data lines of the answer being built
    quint64 m_logSeq = 0;                  // the next signal of the log to send
    quint64 m_stateSent = 0;               // the number of the state sent last
    quint64 m_pictureSent = 0;             // the number of the picture sent last
    bool m_busy = false;
    bool m_trace = false;
    bool m_closed = false;
    bool m_gone = false;
    QMetaObject::Connection m_traceConnection;
};

} // namespace host

#endif
