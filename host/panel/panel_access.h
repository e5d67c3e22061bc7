#ifndef HOST_PANEL_ACCESS_H
#define HOST_PANEL_ACCESS_H

// Who may reach the browser panel: where it listens (`--panel [ADDRESS:]PORT`),
// the access token and the origins whose pages may open its channel. Plain
// functions, so that the rules are tested without sockets.

#include <QHostAddress>
#include <QString>

namespace host {

struct PanelAddress {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0; // the page's; the channel listens on the next one (0: any free)
};

// "8080", "0" (any free port), "127.0.0.1:8080", "0.0.0.0:8080", "[::1]:8080",
// "localhost:8080". Names other than localhost are not looked up.
bool parsePanelAddress(const QString& text, PanelAddress* out, QString* error);

// Whether only this machine reaches the address.
bool isLoopback(const QHostAddress& address);

// A new token: 128 random bits as 32 hex digits.
QString newPanelToken();
// The token of a file: its text without surrounding white space, at least 16
// and at most 256 printable ASCII characters without spaces.
bool readPanelToken(const QString& path, QString* token, QString* error);
// Compares in time that does not depend on where the texts differ.
bool sameToken(const QString& a, const QString& b);

// Whether a page of origin may open the channel, as the browser sends it in
// the handshake. Only the page's own origin may: http, the page's port, and
// on loopback a loopback host (a page of another site that a name resolving
// to 127.0.0.1 brought here is not one); elsewhere any host, as the machine
// may be reached by any of its names, and the token is what admits.
// An empty origin is no browser's and passes.
bool originAllowed(const QString& origin, bool loopback, quint16 pagePort);

// Whether a browser reached the channel by the same host name as its page:
// off loopback, an Origin of another host than the handshake's Host header
// is another site's page.
bool sameHost(const QString& origin, const QString& hostHeader);

} // namespace host

#endif
