/*
 * Serves one web socket. received() queues command lines, runNext() hands them to m_runner one at
 * a time, output() collects data lines, and answered() sends the result and tells the server.
 * Beside that path catchUp() pushes state, log and picture, driven by the server and by
 * bytesWritten. m_closed stops sending once the socket is given up; m_gone marks that closed() has
 * done its cleanup.
 */
#include "panel/panel_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

#include "base/error_line.h"
#include "panel/panel_server.h"
#include "session/session.h"

namespace host {

PanelClient::PanelClient(QWebSocket* socket, Session* session, PanelServer* server)
    : QObject(server), m_socket(socket), m_session(session), m_server(server) {
    // The socket now goes with the client, which is itself a child of the server.
    socket->setParent(this);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessage);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessage);
    mark = session->events().now(); // "since the previous expect" starts here
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this](const QString& message) { received(message); });
    connect(socket, &QWebSocket::disconnected, this, [this] { closed(); });
    // As the browser reads, what it fell behind on follows.
    connect(socket, &QWebSocket::bytesWritten, this, [this] { catchUp(); });

    const SignalLog& log = *session->signalLog();
    // With 1200 records logged it starts at 700, with 100 at 0; the subtraction is bounded while
    // the number is still signed.
    m_logSeq = static_cast<quint64>(qMax<qint64>(0, log.total() - kLogBacklog));
    // Sent before any live data, so the page has its commands first.
    send(QJsonObject{{"type", "hello"}, {"commands", server->catalog()}});
    catchUp();
}

PanelClient::~PanelClient() {
    // Takes back this client's count in the session; after closed() tracing is off already and
    // nothing happens.
    PanelClient::setTrace(false);
    m_runner.cancel();
}

qint64 PanelClient::unread() const {
    return m_closed ? 0 : m_socket->bytesToWrite();
}

void PanelClient::send(const QJsonObject& message) {
    if (m_closed)
        return;
    if (unread() > kMaxUnread) {
        errorLine(QStringLiteral("panel client %1 dropped: it stopped reading (%2 KiB unread)")
                      .arg(m_socket->peerAddress().toString())
                      .arg(unread() / 1024));
        // Set before abort(), whose disconnected signal may run closed() at once, so that nothing
        // more is sent from there.
        m_closed = true;
        m_socket->abort();
        return;
    }
    m_socket->sendTextMessage(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void PanelClient::catchUp() {
    if (m_closed || unread() > kLiveBound)
        return;
    // Compared by number, so states that came and went meanwhile are skipped. The dump goes in as
    // JSON text without being parsed again.
    if (m_stateSent != m_server->stateNumber() && !m_server->state().isEmpty()) {
        m_stateSent = m_server->stateNumber();
        m_socket->sendTextMessage(QStringLiteral("{\"type\":\"state\",\"dump\":") +
                                  QString::fromUtf8(m_server->state()) + QLatin1Char('}'));
    }
    const SignalLog& log = *m_session->signalLog();
    // The bound is checked before each batch, so a long backlog goes out in pieces and
    // bytesWritten brings on the rest.
    while (unread() <= kLiveBound && m_logSeq < static_cast<quint64>(log.total())) {
        const QStringList lines = log.linesSince(&m_logSeq, 200);
        send(QJsonObject{{"type", "log"}, {"lines", QJsonArray::fromStringList(lines)}});
    }
    const DisplayFrames& frames = m_server->frames();
    // Comes last: a picture goes out only if state and log left room for it.
    if (unread() <= kLiveBound && frames.number() != m_pictureSent) {
        m_pictureSent = frames.number();
        m_socket->sendBinaryMessage(frames.picture());
    }
}

void PanelClient::output(const QString& line) {
    m_data << line;
}

void PanelClient::setTrace(bool on) {
    // A repeated call must not count, or the session's number of subscribers would drift from the
    // clients that trace.
    if (on == m_trace)
        return;
    m_trace = on;
    m_session->traceSubscribers(on ? 1 : -1);
    if (on)
        m_traceConnection = connect(m_session, &Session::traced, this, [this](const QString& line) {
            send(QJsonObject{{"type", "trace"}, {"line", line}});
        });
    else
        disconnect(m_traceConnection);
}

void PanelClient::received(const QString& message) {
    QJsonParseError parsed{};
    const QJsonObject o = QJsonDocument::fromJson(message.toUtf8(), &parsed).object();
    const QJsonValue line = o.value(QStringLiteral("line"));
    // Stays -1 when the message has no integer id, or is not JSON and so gives an empty object.
    const int id = o.value(QStringLiteral("id")).toInt(-1);
    if (parsed.error != QJsonParseError::NoError || !line.isString()) {
        send(QJsonObject{{"type", "answer"},
                         {"id", id},
                         {"ok", false},
                         {"text", "error: not a command message ({\"id\": N, \"line\": TEXT})"}});
        return;
    }
    if (m_waiting.size() >= kMaxWaiting) {
        answered(id, line.toString(), false,
                 QStringLiteral("%1 lines wait already; this one is not run").arg(kMaxWaiting));
        return;
    }
    // Queued even when idle, so lines have one way to run and keep their order.
    m_waiting.enqueue({id, line.toString()});
    if (!m_busy)
        runNext();
}

void PanelClient::runNext() {
    while (!m_closed && !m_busy && !m_waiting.isEmpty()) {
        const QPair<int, QString> next = m_waiting.dequeue();
        // Set before run(), whose completion may come before it returns; set afterwards, it would
        // stay true and the queue would stand still.
        m_busy = true;
        m_runner.run(next.second.toUtf8(), [this, next](bool ok, const QString& message) {
            answered(next.first, next.second, ok, message);
            const bool wasBusy = m_busy;
            m_busy = false;
            // Not from inside the completion, which may still be on the executor's stack.
            if (wasBusy)
                QMetaObject::invokeMethod(
                    this, [this] { runNext(); }, Qt::QueuedConnection);
        });
    }
}

void PanelClient::answered(int id, const QString& line, bool ok, const QString& message) {
    // The message counts only on failure: "no such signal" becomes "error: no such signal".
    const QString text = ok ? QStringLiteral("ok") : QStringLiteral("error: ") + message;
    send(QJsonObject{{"type", "answer"},
                     {"id", id},
                     {"line", line},
                     {"data", QJsonArray::fromStringList(m_data)},
                     {"ok", ok},
                     {"text", text}});
    m_data.clear();
    // Blank lines are answered, but the other clients do not hear of them.
    if (!line.trimmed().isEmpty())
        m_server->ran(this, line, text);
}

void PanelClient::ran(const QString& line, const QString& answer) {
    send(QJsonObject{{"type", "ran"}, {"line", line}, {"text", answer}});
}

void PanelClient::endPending() {
    m_runner.endPending();
}

void PanelClient::closed() {
    // m_closed would not do here: send() sets it when it drops a client, and the cleanup below
    // must still run.
    if (m_gone)
        return;
    m_gone = true;
    m_closed = true;
    m_waiting.clear();
    m_runner.cancel();
    setTrace(false);
    m_server->clientGone(this);
    deleteLater();
}

} // namespace host
