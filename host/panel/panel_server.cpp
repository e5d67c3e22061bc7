/*
 * Joins the HTTP page, the web socket channel, the pictures and the clients. listen() settles the
 * token, opens the channel and then the page; accept() checks a new socket and makes a PanelClient
 * of it. State and pictures are produced only while there are clients: the first one starts them,
 * the last to leave stops them. The state timer and new pictures lead to catchUpAll(), where
 * clients compare numbers to find what they lack.
 */
#include "panel/panel_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>

#include <cstdio>

#include "base/error_line.h"
#include "panel/command_catalog.h"
#include "panel/panel_client.h"
#include "session/session.h"

namespace host {

PanelServer::PanelServer(Session* session)
    : m_session(session), m_channel(QStringLiteral("hmi-host"), QWebSocketServer::NonSecureMode),
      m_frames([this] { catchUpAll(); }) {
    m_stateTimer.setInterval(kStateMs);
    connect(&m_stateTimer, &QTimer::timeout, this, [this] { updateState(); });
    connect(&m_channel, &QWebSocketServer::newConnection, this, [this] { accept(); });
    // The handshake of a page from another site ends here, with 403.
    connect(&m_channel, &QWebSocketServer::originAuthenticationRequired, this,
            [this](QWebSocketCorsAuthenticator* a) {
                // m_page is set by then: handshakes arrive through the event loop, which listen()
                // does not enter before it has made the page server.
                a->setAllowed(originAllowed(a->origin(), m_loopback, m_page->port()));
                if (!a->allowed())
                    errorLine(
                        QStringLiteral("panel: refused a page of origin %1").arg(a->origin()));
            });
}

PanelServer::~PanelServer() {
    close();
}

bool PanelServer::listen(const PanelOptions& options, QString* error) {
    const PanelAddress& at = options.address;
    m_loopback = isLoopback(at.address);
    // A token from a file applies on any address. Without a file one is made off loopback only,
    // and on loopback m_token stays empty, which means none is asked for.
    if (!options.tokenFile.isEmpty()) {
        if (!readPanelToken(options.tokenFile, &m_token, error))
            return false;
    } else if (!m_loopback) {
        m_token = newPanelToken();
    }
    PageFiles files;
    if (!files.load(options.pageDir, error))
        return false;
    // Page port 8080 gives channel port 8081. With 0 both get a free port independently, so the
    // two need not be neighbours.
    const quint16 channelPort = at.port == 0 ? 0 : static_cast<quint16>(at.port + 1);
    // Opened before the page, because config.json must hold the port really bound and the page's
    // files are fixed once its server runs.
    if (!m_channel.listen(at.address, channelPort)) {
        *error = QStringLiteral("cannot open the panel's channel on %1 port %2: %3")
                     .arg(at.address.toString())
                     .arg(channelPort)
                     .arg(m_channel.errorString());
        return false;
    }
    // What the page needs to know before it opens the channel.
    files.add(QStringLiteral("config.json"),
              QJsonDocument(QJsonObject{{"channelPort", m_channel.serverPort()},
                                        {"tokenRequired", !m_token.isEmpty()}})
                  .toJson(QJsonDocument::Compact),
              "application/json");
    m_page = std::make_unique<PageServer>(std::move(files));
    if (!m_page->listen(at.address, at.port, error)) {
        m_channel.close();
        return false;
    }
    m_catalog = commandCatalog();
    // In a URL an IPv6 address needs brackets to keep its colons apart from the port's.
    const QString host = at.address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + at.address.toString() + QLatin1Char(']')
                             : at.address.toString();
    std::printf("panel http://%s:%u/ (channel port %u)\n", host.toUtf8().constData(),
                unsigned(m_page->port()), unsigned(m_channel.serverPort()));
    // Only a token made here is printed, as whoever starts the panel could not know it otherwise.
    if (!m_token.isEmpty() && options.tokenFile.isEmpty())
        std::printf("panel token %s\n", m_token.toUtf8().constData());
    // Into a pipe stdout is buffered, and a reader waiting for these lines would not have them
    // yet.
    std::fflush(stdout);
    return true;
}

void PanelServer::accept() {
    while (QWebSocket* socket = m_channel.nextPendingConnection()) {
        const QString token =
            QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"));
        // Off loopback originAllowed() let any host pass, so the origin's host is compared here
        // with the one the browser asked for.
        QString refused;
        if (!m_token.isEmpty() && !sameToken(token, m_token))
            refused = QStringLiteral("wrong token");
        else if (!m_loopback && !sameHost(socket->origin(),
                                          QString::fromLatin1(socket->request().rawHeader("Host"))))
            refused = QStringLiteral("a page of another host");
        if (!refused.isEmpty()) {
            errorLine(QStringLiteral("panel: refused %1: %2")
                          .arg(socket->peerAddress().toString(), refused));
            // Before anything is read from it or sent to it.
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, refused);
            // The socket is still a child of the channel and would otherwise stay as long as that
            // does.
            socket->deleteLater();
            continue;
        }
        // Done before the client exists, so that the catchUp() in its constructor finds a current
        // state to send.
        if (clients().isEmpty()) {
            m_frames.setActive(true);
            updateState();
            m_stateTimer.start();
        }
        // The constructor makes it a child of this server, which owns it and finds it again
        // through clients().
        new PanelClient(socket, m_session, this);
    }
}

// The object tree serves as the list: a client joins through its parent and leaves it in
// clientGone().
QList<PanelClient*> PanelServer::clients() const {
    return findChildren<PanelClient*>(QString(), Qt::FindDirectChildrenOnly);
}

void PanelServer::clientGone(PanelClient* client) {
    client->setParent(nullptr); // deleted later, no longer one of the clients
    client->deleteLater();
    if (clients().isEmpty()) {
        m_frames.setActive(false);
        m_stateTimer.stop();
    }
}

void PanelServer::updateState() {
    const QByteArray state = m_session->dump();
    // The number grows only with a real change, so a state that stands still is not sent again.
    if (state != m_state) {
        m_state = state;
        ++m_stateNumber;
    }
    // The signal log follows too: its records come at most every publish tick.
    catchUpAll();
}

void PanelServer::catchUpAll() {
    // clients() returns a list of its own and a dropped client is deleted only later, so one may
    // leave during the loop.
    for (PanelClient* c : clients())
        c->catchUp();
}

void PanelServer::ran(PanelClient* from, const QString& line, const QString& answer) {
    // The sender is left out, as it has had its own answer.
    for (PanelClient* c : clients())
        if (c != from)
            c->ran(line, answer);
}

void PanelServer::endPending() {
    for (PanelClient* c : clients())
        c->endPending();
}

void PanelServer::close() {
    // Clients deleted below do not pass through clientGone(), so timer and pictures are stopped
    // here.
    m_stateTimer.stop();
    m_frames.setActive(false);
    m_channel.close();
    // Their destructors still use the session, which therefore must outlive this call.
    qDeleteAll(clients());
    // Null when listen() was not called or failed before it made the page server.
    if (m_page != nullptr)
        m_page->close();
}

} // namespace host
