/*
 * Holds the rules of admission as functions without shared state: reading the listening address,
 * making, reading and comparing tokens, and judging where a page comes from. PanelServer asks
 * originAllowed() during the handshake, and sameToken() and sameHost() once the socket is there.
 * The two functions with an error pointer write it only on failure and their result only on
 * success.
 */
#include "panel/panel_access.h"

#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

namespace host {

bool parsePanelAddress(const QString& text, PanelAddress* out, QString* error) {
    PanelAddress a;
    QString host;
    QString port = text;
    // The last colon sets off the port. "8080" has none, so all of it is the port and the address
    // stays the loopback default.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        // "[::1]:8080" has its bracket at 4 and its last colon at 5 and passes; "[::1]" has its
        // last colon at 2 and does not.
        if (close < 0 || colon != close + 1) {
            *error =
                QStringLiteral("--panel %1: an IPv6 address is written [ADDRESS]:PORT").arg(text);
            return false;
        }
        host = text.mid(1, close - 1);
        port = text.mid(colon + 1);
    } else if (colon >= 0) {
        host = text.left(colon);
        port = text.mid(colon + 1);
        // "::1:80" could be read in two ways, so a colon left in the host asks for brackets.
        if (host.contains(QLatin1Char(':'))) {
            *error =
                QStringLiteral("--panel %1: an IPv6 address is written [ADDRESS]:PORT").arg(text);
            return false;
        }
    }
    bool ok = false;
    // The test below wants a digit in front, which keeps out a sign or a leading space. 65534 is
    // the largest port that leaves one, 65535, for the channel.
    const uint p = port.toUInt(&ok, 10);
    // The channel listens on the port after the page's.
    if (!ok || port.isEmpty() || !port.at(0).isDigit() || p > 65534) {
        *error = QStringLiteral("--panel %1: the port must be a number from 0 to 65534 (0: any "
                                "free one; the channel listens on the next port)")
                     .arg(text);
        return false;
    }
    a.port = static_cast<quint16>(p);
    if (colon >= 0 && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        a.address = QHostAddress(QHostAddress::LocalHost);
    } else if (colon >= 0) {
        // Four numbers for IPv4: "10.1" is no one's way of writing 10.0.0.1 here.
        const bool v4 = !host.contains(QLatin1Char(':'));
        if (host.isEmpty() || !a.address.setAddress(host) || (v4 && host.count('.') != 3)) {
            *error = QStringLiteral("--panel %1: \"%2\" is not an IP address (nor localhost)")
                         .arg(text, host);
            return false;
        }
    }
    *out = a;
    return true;
}

bool isLoopback(const QHostAddress& address) {
    return address.isLoopback();
}

QString newPanelToken() {
    quint32 words[4];
    // system() draws from the operating system's generator, not from a seeded sequence.
    QRandomGenerator::system()->fillRange(words);
    // Padding to 8 digits keeps the length at 32: the word 0x1f becomes "0000001f".
    QString out;
    for (quint32 w : words)
        out += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return out;
}

bool readPanelToken(const QString& path, QString* token, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read the panel's token file %1: %2").arg(path, f.errorString());
        return false;
    }
    // A token file is a line, not a document.
    const QByteArray bytes = f.read(4096).trimmed();
    if (f.error() != QFileDevice::NoError) {
        *error =
            QStringLiteral("cannot read the panel's token file %1: %2").arg(path, f.errorString());
        return false;
    }
    // An empty file fails here. A byte of 0x80 or more fails one of the two bounds whether char is
    // signed or not, so what is left is ASCII.
    bool printable = !bytes.isEmpty();
    for (char c : bytes)
        printable = printable && c > 0x20 && c < 0x7f;
    if (!printable || bytes.size() < 16 || bytes.size() > 256) {
        *error = QStringLiteral("the panel's token file %1 must hold one token of 16 to 256 "
                                "printable characters without spaces")
                     .arg(path);
        return false;
    }
    *token = QString::fromLatin1(bytes);
    return true;
}

bool sameToken(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    // Differences are gathered with OR instead of returning at the first. Unequal lengths start at
    // 1, so the result is false whatever follows: with 20 and 16 bytes, index 17 is merely
    // compared with y[1].
    unsigned diff = x.size() == y.size() ? 0u : 1u;
    for (int i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned>(static_cast<unsigned char>(x[i]) ^
                                      static_cast<unsigned char>(y[i % qMax(1, y.size())]));
    return diff == 0 && !x.isEmpty();
}

namespace {
bool loopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A name that is not a numeric address gives a null one and is refused without a lookup.
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
} // namespace

bool originAllowed(const QString& origin, bool loopback, quint16 pagePort) {
    if (origin.isEmpty())
        return true;
    const QUrl url(origin, QUrl::StrictMode);
    // An origin is scheme, host and port alone. For page port 8080, http on localhost:8080 passes;
    // https, an added path or the literal "null" does not.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() ||
        url.port() != pagePort || !url.path().isEmpty() || url.hasQuery() ||
        !url.userInfo().isEmpty())
        return false;
    return !loopback || loopbackHost(url.host());
}

bool sameHost(const QString& origin, const QString& hostHeader) {
    if (origin.isEmpty())
        return true;
    const QUrl o(origin, QUrl::StrictMode);
    // The header is only "name:port", so a scheme goes in front for QUrl to split it. Ports are
    // not compared, as page and channel have different ones.
    const QUrl h(QStringLiteral("http://") + hostHeader, QUrl::StrictMode);
    return o.isValid() && h.isValid() && !h.host().isEmpty() &&
           o.host().compare(h.host(), Qt::CaseInsensitive) == 0;
}

} // namespace host
