#ifndef HOST_PANEL_SERVER_H
#define HOST_PANEL_SERVER_H

// --panel [ADDRESS:]PORT: the vehicle panel in a browser. The page (HTTP, on
// PORT) and a WebSocket channel (on PORT + 1) in front of the session's one
// executor; every browser sees the signal log, the state as `dump` prints it
// and the display, and each other's changes through them.

#include <QJsonArray>
#include <QTimer>
#include <QWebSocketServer>

#include <memory>

#include "panel/display_frames.h"
#include "panel/page_server.h"
#include "panel/panel_access.h"

namespace host {

class Session;
class PanelClient;

struct PanelOptions {
    PanelAddress address;
    QString pageDir;
    QString tokenFile; // "": a token is made when one is needed
};

class PanelServer : public QObject {
public:
    static constexpr int kStateMs = 250; // how often the state is compared with the last sent

    explicit PanelServer(Session* session);
    ~PanelServer() override;

    // Reads the page and the token, listens, and prints where on stdout.
    bool listen(const PanelOptions& options, QString* error);
    void setWindow(QQuickWindow* window) { m_frames.setWindow(window); }
    void setDisplay(QQuickItem* display) { m_frames.setDisplay(display); }

    // Before the reports are written: the clients' pending expectations count
    // as not finished.
    void endPending();
    void close();

    // For the clients.
    const QJsonArray& catalog() const { return m_catalog; }
    const DisplayFrames& frames() const { return m_frames; }
    const QByteArray& state() const { return m_state; }
    quint64 stateNumber() const { return m_stateNumber; }
    void ran(PanelClient* from, const QString& line, const QString& answer);
    void clientGone(PanelClient* client);

private:
    void accept();
    void updateState();
    void catchUpAll();
    QList<PanelClient*> clients() const;

    Session* m_session;
    QWebSocketServer m_channel;
    std::unique_ptr<PageServer> m_page;
    DisplayFrames m_frames;
    QTimer m_stateTimer;
    QJsonArray m_catalog;
    QByteArray m_state;
    quint64 m_stateNumber = 0;
    QString m_token; // "": none needed
    bool m_loopback = true;
};

} // namespace host

#endif
