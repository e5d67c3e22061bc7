// Who reaches the browser panel and what it serves: `--panel [ADDRESS:]PORT`,
// the access token, the origins admitted to the channel, the page's files,
// and the command table as the page builds its controls from it.

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "commands/command_table.h"
#include "panel/command_catalog.h"
#include "panel/display_frames.h"
#include "panel/page_files.h"
#include "panel/panel_access.h"

namespace {
// Gives true only when the file opened, the whole of bytes was accepted and the flush succeeded.
// QFile buffers its writes, so without flush() a failed write would show up only at close, where
// nobody looks. The file is closed on return, before a test hands its path to the code under test.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}
} // namespace

// Qt Test runs each _data slot before the test of the same name and then calls that test once per
// row, so a new case is usually just a new row. The tests share no members: those that need files
// build their own temporary folder, which goes away with the test.
class tst_PanelAccess : public QObject {
    Q_OBJECT
private slots:
    void address_data();
    void address();
    void origin_data();
    void origin();
    void sameHost_data();
    void sameHost();
    void tokens();
    void tokenFile_data();
    void tokenFile();
    void pagePaths_data();
    void pagePaths();
    void pageNeedsIndex();
    void catalogIsTheTable();
    void displayRect_data();
    void displayRect();
    void pictureDecodes();
};

// Rows with ok false fill address, port and loopback only as padding, because address() returns
// before it fetches them. The message column is likewise unused in rows that parse.
void tst_PanelAccess::address_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<QString>("message"); // a part of the error

    QTest::newRow("port alone") << "8080" << true << "127.0.0.1" << 8080 << true << "";
    // Port 0 must come through as 0 and not be refused as missing.
    QTest::newRow("any free") << "0" << true << "127.0.0.1" << 0 << true << "";
    QTest::newRow("highest") << "65534" << true << "127.0.0.1" << 65534 << true << "";
    // The channel listens on PORT + 1. From 65534 that is 65535, the last port there is; from
    // 65535 it would be 65536, which does not fit 16 bits.
    QTest::newRow("no next port") << "65535" << false << "" << 0 << false << "0 to 65534";
    QTest::newRow("loopback v4") << "127.0.0.1:9000" << true << "127.0.0.1" << 9000 << true << "";
    // localhost is matched without regard to case and becomes the IPv4 loopback address. It is a
    // special case: another name, such as bench.local below, is refused.
    QTest::newRow("localhost") << "LocalHost:9000" << true << "127.0.0.1" << 9000 << true << "";
    // The wildcard address listens on every interface, so it must not count as loopback although
    // it includes it.
    QTest::newRow("any v4") << "0.0.0.0:9000" << true << "0.0.0.0" << 9000 << false << "";
    QTest::newRow("lan v4") << "192.168.7.2:80" << true << "192.168.7.2" << 80 << false << "";
    QTest::newRow("loopback v6") << "[::1]:9000" << true << "::1" << 9000 << true << "";
    QTest::newRow("any v6") << "[::]:9000" << true << "::" << 9000 << false << "";
    // Without brackets the text is itself a valid IPv6 address, so the last colon cannot be told
    // from the one before a port.
    QTest::newRow("v6 unbracketed") << "::1:9000" << false << "" << 0 << false << "[ADDRESS]:PORT";
    QTest::newRow("v6 no port") << "[::1]" << false << "" << 0 << false << "[ADDRESS]:PORT";
    QTest::newRow("a name") << "bench.local:9000" << false << "" << 0 << false
                            << "not an IP address";
    // Some address parsers read 10.1 as 10.0.0.1. Here an IPv4 address needs all four parts.
    QTest::newRow("short v4") << "10.1:9000" << false << "" << 0 << false << "not an IP address";
    QTest::newRow("empty address") << ":9000" << false << "" << 0 << false << "not an IP address";
    QTest::newRow("no port") << "127.0.0.1:" << false << "" << 0 << false << "0 to 65534";
    // Number conversions often accept a leading plus, so the port has to be checked as digits as
    // well as for its range.
    QTest::newRow("signed") << "+80" << false << "" << 0 << false << "0 to 65534";
    QTest::newRow("not a number") << "http" << false << "" << 0 << false << "0 to 65534";
}

void tst_PanelAccess::address() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    host::PanelAddress a;
    QString error;
    QCOMPARE(host::parsePanelAddress(text, &a, &error), ok);
    if (!ok) {
        QFETCH(QString, message);
        // The error has to name the reason and repeat what the user typed, so that a bad option
        // can be recognised from the message alone.
        QVERIFY2(error.contains(message) && error.contains(text), qPrintable(error));
        return;
    }
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, loopback);
    // Compared as addresses and not as text, so the spelling of an IPv6 address does not matter.
    QCOMPARE(a.address, QHostAddress(address));
    QCOMPARE(int(a.port), port);
    QCOMPARE(host::isLoopback(a.address), loopback);
}

void tst_PanelAccess::origin_data() {
    QTest::addColumn<QString>("origin");
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<bool>("allowed");

    // Browsers send an Origin header when they open a WebSocket. A client that sends none is taken
    // for a program and let through by this check.
    QTest::newRow("no origin: no browser") << "" << true << true;
    QTest::newRow("own, 127.0.0.1") << "http://127.0.0.1:8080" << true << true;
    QTest::newRow("own, localhost") << "http://localhost:8080" << true << true;
    QTest::newRow("own, ::1") << "http://[::1]:8080" << true << true;
    QTest::newRow("own, 127.0.0.2") << "http://127.0.0.2:8080" << true << true;
    // On loopback the right port is not enough: the origin's host must itself be localhost or a
    // loopback address.
    QTest::newRow("other site on loopback") << "http://evil.example:8080" << true << false;
    QTest::newRow("lan address on loopback") << "http://192.168.7.2:8080" << true << false;
    QTest::newRow("lan address off loopback") << "http://192.168.7.2:8080" << false << true;
    // Off loopback the server cannot know by which names it is reached, and originAllowed() is not
    // given the Host header. Only scheme, port and form are left to check here; sameHost()
    // compares the names.
    QTest::newRow("a name off loopback") << "http://bench.local:8080" << false << true;
    QTest::newRow("other port") << "http://127.0.0.1:8081" << true << false;
    QTest::newRow("other port off loopback") << "http://bench.local:8081" << false << false;
    // An http origin without a port means port 80, which is not 8080.
    QTest::newRow("no port") << "http://127.0.0.1" << true << false;
    QTest::newRow("https") << "https://127.0.0.1:8080" << true << false;
    QTest::newRow("file page") << "file://" << true << false;
    // Browsers send the word null for pages without an origin of their own, such as sandboxed
    // frames. It must not be confused with a missing header.
    QTest::newRow("opaque") << "null" << true << false;
    // An Origin header holds a scheme, a host and an optional port, so anything with a path or a
    // user is refused even if the rest fits.
    QTest::newRow("with a path") << "http://127.0.0.1:8080/x" << true << false;
    QTest::newRow("with user") << "http://u@127.0.0.1:8080" << true << false;
}

void tst_PanelAccess::origin() {
    QFETCH(QString, origin);
    QFETCH(bool, loopback);
    QFETCH(bool, allowed);
    // 8080 is the page's port. The origin names where the page came from, so it is not the
    // channel's port that is expected in it.
    QCOMPARE(host::originAllowed(origin, loopback, 8080), allowed);
}

void tst_PanelAccess::sameHost_data() {
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("hostHeader");
    QTest::addColumn<bool>("same");

    QTest::newRow("no origin") << ""
                               << "bench:8081" << true;
    // The ports differ by design: the page comes from PORT and the channel is on PORT + 1. Only
    // the hosts are compared, without regard to case.
    QTest::newRow("same name") << "http://bench:8080"
                               << "Bench:8081" << true;
    // The colons inside the brackets belong to the address, so the port cannot be cut off at the
    // first colon.
    QTest::newRow("same v6") << "http://[fe80::1]:8080"
                             << "[fe80::1]:8081" << true;
    QTest::newRow("other name") << "http://evil.example:8080"
                                << "bench:8081" << false;
    // With an origin but no Host header there is nothing to match against, and that counts as a
    // different host.
    QTest::newRow("no host header") << "http://bench:8080"
                                    << "" << false;
}

void tst_PanelAccess::sameHost() {
    QFETCH(QString, origin);
    QFETCH(QString, hostHeader);
    QFETCH(bool, same);
    QCOMPARE(host::sameHost(origin, hostHeader), same);
}

void tst_PanelAccess::tokens() {
    const QString a = host::newPanelToken();
    const QString b = host::newPanelToken();
    QCOMPARE(a.size(), 32);
    // 32 hexadecimal digits of 4 bits each make 128 bits. Lower case matters because the pattern
    // admits nothing else.
    QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch(), qPrintable(a));
    QVERIFY2(a != b, "two tokens alike");
    QVERIFY(host::sameToken(a, a));
    QVERIFY(!host::sameToken(a, b));
    // A token cut short or lengthened must fail on either side, so a comparison that stops at the
    // end of the shorter string would be caught here.
    QVERIFY(!host::sameToken(a, a.left(31)));
    QVERIFY(!host::sameToken(a.left(31), a));
    QVERIFY(!host::sameToken(a, a + "0"));
    // Two empty strings are equal as text but must not match as tokens; otherwise a token that was
    // never set would be met by sending none.
    QVERIFY(!host::sameToken(QString(), QString()));
    QVERIFY(!host::sameToken(a, QString()));
}

// The accepted length is 16 to 256 characters after trimming: the first row has exactly 16, and
// "too short" has 15.
void tst_PanelAccess::tokenFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("token"); // "" when refused

    QTest::newRow("a line") << QByteArray("0123456789abcdef\n") << "0123456789abcdef";
    QTest::newRow("white space around")
        << QByteArray("  0123456789abcdefXYZ \r\n\n") << "0123456789abcdefXYZ";
    QTest::newRow("too short") << QByteArray("0123456789abcde\n") << "";
    QTest::newRow("empty") << QByteArray("\n") << "";
    // 17 characters with the space, so the length is fine and only the space can be the reason for
    // refusal.
    QTest::newRow("a space inside") << QByteArray("01234567 89abcdef\n") << "";
    // Trimming takes off the last line end but not the one between the lines, which then counts as
    // white space inside the token.
    QTest::newRow("two lines") << QByteArray("0123456789abcdef\n0123456789abcdef\n") << "";
    // Sixteen good characters come first, so only the two bytes of the UTF-8 letter after them can
    // cause the refusal.
    QTest::newRow("not ASCII") << QByteArray("0123456789abcdef\xc3\xa9") << "";
    QTest::newRow("longest") << QByteArray(256, 'x') << QString(256, 'x');
    QTest::newRow("too long") << QByteArray(257, 'x') << "";
}

void tst_PanelAccess::tokenFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, token);
    QTemporaryDir dir;
    const QString path = dir.filePath("token");
    QVERIFY(writeFile(path, bytes));
    QString got;
    QString error;
    // An empty expected token stands for a refusal, so one column gives both the result and the
    // value.
    QCOMPARE(host::readPanelToken(path, &got, &error), !token.isEmpty());
    if (token.isEmpty())
        QVERIFY2(error.contains(path), qPrintable(error));
    else
        QCOMPARE(got, token);
}

void tst_PanelAccess::pagePaths_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body"); // "" when not served

    QTest::newRow("root") << QByteArray("/") << QByteArray("<html>");
    QTest::newRow("index") << QByteArray("/index.html") << QByteArray("<html>");
    QTest::newRow("script") << QByteArray("/panel.js") << QByteArray("js");
    // This file is not on disk; pagePaths() adds it after loading, and it must be found like the
    // loaded ones.
    QTest::newRow("made by the host") << QByteArray("/config.json") << QByteArray("{}");
    QTest::newRow("not a page's type") << QByteArray("/notes.txt") << QByteArray();
    QTest::newRow("a subfolder's") << QByteArray("/sub/inner.js") << QByteArray();
    QTest::newRow("the parent's") << QByteArray("/../outside.js") << QByteArray();
    // outside.js does exist one folder above the page, so finding nothing shows that the loader
    // kept to its own folder.
    QTest::newRow("the parent's, by name") << QByteArray("/outside.js") << QByteArray();
    QTest::newRow("no slash") << QByteArray("panel.js") << QByteArray();
    QTest::newRow("double slash") << QByteArray("//panel.js") << QByteArray();
    QTest::newRow("dot") << QByteArray("/./panel.js") << QByteArray();
    // Paths are matched exactly, although pageFileType() ignores the case of an extension.
    QTest::newRow("case") << QByteArray("/PANEL.JS") << QByteArray();
    QTest::newRow("empty") << QByteArray("") << QByteArray();
}

void tst_PanelAccess::pagePaths() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("page/sub"));
    QVERIFY(writeFile(dir.filePath("outside.js"), "outside"));
    QVERIFY(writeFile(dir.filePath("page/index.html"), "<html>"));
    QVERIFY(writeFile(dir.filePath("page/panel.js"), "js"));
    QVERIFY(writeFile(dir.filePath("page/notes.txt"), "notes"));
    QVERIFY(writeFile(dir.filePath("page/sub/inner.js"), "inner"));
    host::PageFiles files;
    QString error;
    QVERIFY2(files.load(dir.filePath("page"), &error), qPrintable(error));
    files.add("config.json", "{}", "application/json");
    const host::PageFile* f = files.find(path);
    if (body.isEmpty()) {
        // The message may be evaluated even when the check passes, so f has to be tested before
        // its body is read.
        QVERIFY2(f == nullptr, f != nullptr ? f->body.constData() : "");
        return;
    }
    QVERIFY(f != nullptr);
    QCOMPARE(f->body, body);
    QVERIFY2(!f->type.isEmpty(), "no Content-Type");
}

void tst_PanelAccess::pageNeedsIndex() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("panel.js"), "js"));
    host::PageFiles files;
    QString error;
    QVERIFY(!files.load(dir.path(), &error));
    QVERIFY2(error.contains("index.html"), qPrintable(error));
    QCOMPARE(host::pageFileType("a.HTML"), QByteArray("text/html; charset=utf-8"));
    // A name needs something before the dot as well as a known extension; otherwise it has no
    // type.
    QCOMPARE(host::pageFileType(".js"), QByteArray());
    QCOMPARE(host::pageFileType("js"), QByteArray());
}

// A command added to the table reaches the page with its forms and help.
void tst_PanelAccess::catalogIsTheTable() {
    const QJsonArray catalog = host::commandCatalog();
    const std::vector<host::CommandSpec>& table = host::commandTable();
    // A failed QCOMPARE leaves the test, so past this line each index into catalog is valid in
    // table too.
    QCOMPARE(catalog.size(), int(table.size()));
    for (int i = 0; i < catalog.size(); ++i) {
        const QJsonObject c = catalog[i].toObject();
        const host::CommandSpec& spec = table[size_t(i)];
        QCOMPARE(c["name"].toString(), spec.name);
        QCOMPARE(c["group"].toString(), host::groupTitle(spec.kind));
        QCOMPARE(c["help"].toString(), spec.help);
        QCOMPARE(c["fullHelp"].toString(), host::fullHelp(spec));
        QStringList forms;
        for (const QJsonValue& f : c["forms"].toArray())
            forms << f.toString();
        QCOMPARE(forms, spec.forms);
        const QJsonObject values = c["values"].toObject();
        // The loop below looks up only the table's names. Comparing the sizes first catches a name
        // that is in the catalog alone.
        QCOMPARE(values.size(), spec.values.size());
        for (const auto& v : spec.values)
            QCOMPARE(values[v.first].toArray(), QJsonArray::fromStringList(v.second));
    }
}

// The display's part of the window's picture, in the picture's pixels.
void tst_PanelAccess::displayRect_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("rect");

    QTest::newRow("1:1") << qreal(1) << QSize(400, 300) << QRect(15, 25, 100, 50);
    // The display starts at (5 + 10, 5 + 20) = (15, 25) in the window. At ratio 2 position and
    // size both double, giving (30, 50) and 200 by 100.
    QTest::newRow("2:1") << qreal(2) << QSize(800, 600) << QRect(30, 50, 200, 100);
    // From (15, 25) a 60 by 40 picture leaves 60 - 15 = 45 across and 40 - 25 = 15 down.
    QTest::newRow("cut at the edge") << qreal(1) << QSize(60, 40) << QRect(15, 25, 45, 15);
    QTest::newRow("outside") << qreal(1) << QSize(10, 10) << QRect();
}

void tst_PanelAccess::displayRect() {
    QFETCH(qreal, ratio);
    QFETCH(QSize, picture);
    QFETCH(QRect, rect);
    QQuickItem root;
    // The parent is moved off the origin so that using the display's own x and y, without mapping
    // through its parents, would give a wrong result.
    root.setPosition(QPointF(5, 5));
    QQuickItem display(&root);
    display.setPosition(QPointF(10, 20));
    display.setSize(QSizeF(100, 50));
    const QRect got = host::itemRect(display, ratio, picture);
    // When nothing is visible, any empty rectangle will do, because an empty intersection need not
    // equal QRect() member by member.
    QVERIFY2(got == rect || (rect.isNull() && got.isEmpty()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(got.x())
                            .arg(got.y())
                            .arg(got.width())
                            .arg(got.height())));
}

void tst_PanelAccess::pictureDecodes() {
    QImage image(80, 48, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    const QByteArray bytes = host::encodePicture(image);
    QVERIFY(!bytes.isEmpty());
    const QImage back = QImage::fromData(bytes);
    QCOMPARE(back.size(), image.size());
    // JPEG keeps a flat colour close.
    const QColor c = back.pixelColor(40, 24);
    // Red may lie from 193 to 207 and green from 33 to 47, which is room for JPEG's loss but not
    // for swapped colour channels.
    QVERIFY2(qAbs(c.red() - 200) < 8 && qAbs(c.green() - 40) < 8, qPrintable(c.name()));
}

QTEST_MAIN(tst_PanelAccess)
#include "tst_panel_access.moc"
