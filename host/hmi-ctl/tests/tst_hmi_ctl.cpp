// hmi-ctl against a stand-in of the host's control socket: bad option values,
// lines sent as they are read, a host that does not listen yet, and input
// that is no text.

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The host's end of the socket: takes one client and answers its lines.
class StandIn {
public:
    explicit StandIn(const QString& path) { m_server.listen(path); }
    bool listening() const { return m_server.isListening(); }
    // Keeps the first client: later calls return true at once, which lets streamsLines() call it
    // for every line. With 0 it does not wait and only picks up a connection that is already
    // pending.
    bool accept(int ms) {
        if (m_client == nullptr && m_server.waitForNewConnection(ms))
            m_client = m_server.nextPendingConnection();
        return m_client != nullptr;
    }
    // The next line the client sent ("" when none came in time).
    QByteArray line(int ms) {
        // A read may bring only part of a line, so this waits until a whole one is buffered; ms
        // counts anew for each wait. When a wait fails, a line that is complete by then is still
        // handed out.
        while (m_client != nullptr && !m_client->canReadLine())
            if (!m_client->waitForReadyRead(ms))
                return m_client->canReadLine() ? m_client->readLine() : QByteArray();
        return m_client != nullptr ? m_client->readLine() : QByteArray();
    }
    // Call only once accept() has returned true, as m_client is used unchecked. The wait pushes
    // the bytes out, since no event loop runs between a test's steps.
    void answer(const QByteArray& text) {
        m_client->write(text);
        m_client->waitForBytesWritten(5000);
    }
    bool connected() const { return m_client != nullptr; }

private:
    QLocalServer m_server;
    // Owned by m_server, whose child it is, so it is not deleted here.
    QLocalSocket* m_client = nullptr;
};

// Empties the process's stderr buffer, so a second call sees only what came since. Empty parts are
// dropped so that the closing newline does not count: "hmi-ctl: x\n" gives one entry.
QStringList errLines(QProcess& p) {
    return QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_HmiCtl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void badValue_data();
    void badValue();
    void streamsLines();
    void waitsForTheHost_data();
    void waitsForTheHost();
    void notText_data();
    void notText();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_socket;
};

// Qt Test runs this before each test function and each data row. reset() deletes the previous
// folder, so no socket left by an earlier row can be reached.
void tst_HmiCtl::init() {
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_socket = m_dir->filePath("ctl");
}

void tst_HmiCtl::badValue_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("timeout nan") << QStringList{"--timeout", "nan"};
    QTest::newRow("timeout inf") << QStringList{"--timeout", "inf"};
    QTest::newRow("timeout negative") << QStringList{"--timeout", "-1"};
    QTest::newRow("timeout 0") << QStringList{"--timeout", "0"};
    QTest::newRow("timeout under a millisecond") << QStringList{"--timeout", "0.0009"};
    // One second more than a day's 24 * 3600 = 86400.
    QTest::newRow("timeout past a day") << QStringList{"--timeout", "86401"};
    QTest::newRow("timeout not a number") << QStringList{"--timeout", "soon"};
    QTest::newRow("unknown option") << QStringList{"--frobnicate"};
}

void tst_HmiCtl::badValue() {
    QFETCH(QStringList, args);
    StandIn host(m_socket);
    QVERIFY(host.listening());
    QProcess p;
    // The same socket and command follow in each row, so the rows differ only in the option under
    // test.
    p.start(QStringLiteral(HMI_CTL), args + QStringList{m_socket, "dump"});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QStringList err = errLines(p);
    QCOMPARE(p.exitCode(), 64);
    QVERIFY2(err.size() == 1 && err[0].startsWith("hmi-ctl: "), qPrintable(err.join('\n')));
    QVERIFY2(!host.accept(0), "hmi-ctl connected with a bad value");
}

void tst_HmiCtl::streamsLines() {
    StandIn host(m_socket);
    QVERIFY(host.listening());
    QProcess p;
    p.start(QStringLiteral(HMI_CTL), {m_socket});
    QVERIFY(p.waitForStarted());
    // Each line reaches the host while standard input is still open.
    for (const QByteArray& line : {QByteArray("reverse on\n"), QByteArray("dump\n")}) {
        p.write(line);
        QVERIFY(p.waitForBytesWritten(5000));
        // Connects on the first pass; on the second accept() returns at once, so "dump" has to
        // arrive over the same connection as "reverse on".
        QVERIFY2(host.accept(10000), "no connection while standard input is open");
        QCOMPARE(host.line(10000), line);
        host.answer(line == "dump\n" ? "{\"a\":1}\nok\n" : "ok\n");
    }
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    // Only the data line of the answer to "dump" is printed; the two "ok" lines are not.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), QStringLiteral("{\"a\":1}\n"));
}

// A host sent to the background just before may not listen yet: hmi-ctl --wait waits
// for its socket within --timeout, and says so after a second.
void tst_HmiCtl::waitsForTheHost_data() {
    QTest::addColumn<bool>("wait");
    QTest::addColumn<int>("listensAfterMs"); // -1: never
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // 300 ms is under the second after which the wait is announced, so stderr stays empty; 1500 ms
    // is past it but within the 3 s timeout.
    QTest::newRow("listening soon") << true << 300 << 0 << "";
    QTest::newRow("listening late") << true << 1500 << 0 << "waiting for hmi-host to listen on ";
    QTest::newRow("never") << true << -1 << 2 << "cannot reach hmi-host: no control socket ";
    // Without --wait a socket not there is an error at once, not a wait.
    QTest::newRow("listening soon, no --wait")
        << false << 300 << 2 << "cannot reach hmi-host: no control socket ";
}

void tst_HmiCtl::waitsForTheHost() {
    QFETCH(bool, wait);
    QFETCH(int, listensAfterMs);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QProcess p;
    QStringList args{"--timeout", "3", m_socket, "quit"};
    if (wait)
        args.prepend("--wait");
    p.start(QStringLiteral(HMI_CTL), args);
    QVERIFY(p.waitForStarted());
    QScopedPointer<StandIn> host;
    if (listensAfterMs >= 0) {
        QTest::qWait(listensAfterMs);
        host.reset(new StandIn(m_socket));
        QVERIFY(host->listening());
        if (exitCode == 0) {
            QVERIFY2(host->accept(10000), "hmi-ctl did not connect once the host listened");
            QCOMPARE(host->line(10000), QByteArray("quit\n"));
            host->answer("ok\n");
        }
    }
    // Without --wait it may have ended already.
    QVERIFY2(p.state() == QProcess::NotRunning || p.waitForFinished(20000), "hmi-ctl did not end");
    // Here the socket did appear, 300 ms after the start: a pending connection would mean hmi-ctl
    // had kept trying.
    if (host && exitCode != 0)
        QVERIFY2(!host->accept(0), "hmi-ctl waited for a host without --wait");
    const QStringList err = errLines(p);
    QCOMPARE(p.exitCode(), exitCode);
    if (said.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err.join('\n')));
    else
        QVERIFY2(!err.isEmpty() && err.last().startsWith("hmi-ctl: " + said + m_socket),
                 qPrintable(err.join('\n')));
}

void tst_HmiCtl::notText_data() {
    QTest::addColumn<QString>("input");   // standard input, or --file with "file:"
    QTest::addColumn<QByteArray>("text"); // what the file holds ("" for /dev/zero)
    QTest::addColumn<QByteArray>("sent"); // what reaches the host
    QTest::addColumn<QString>("where");
    // /dev/zero has no end and no newline, so a reader waiting for a full line would never return.
    QTest::newRow("stdin /dev/zero") << "/dev/zero" << QByteArray() << QByteArray() << "-:1: ";
    QTest::newRow("--file /dev/zero")
        << "file:/dev/zero" << QByteArray() << QByteArray() << "/dev/zero:1: ";
    QTest::newRow("control character on line 2")
        << "file:" << QByteArray("reverse on\nreverse \x01off\nreverse off\n")
        << QByteArray("reverse on\n") << ":2: ";
}

void tst_HmiCtl::notText() {
    QFETCH(QString, input);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sent);
    QFETCH(QString, where);
    StandIn host(m_socket);
    QVERIFY(host.listening());
    QString path = input.startsWith("file:") ? input.mid(5) : input;
    if (path.isEmpty()) {
        path = m_dir->filePath("commands.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        f.close();
        where.prepend(path);
    }
    QProcess p;
    if (input.startsWith("file:")) {
        p.start(QStringLiteral(HMI_CTL), {"--file", path, m_socket});
    } else {
        p.setStandardInputFile(path);
        p.start(QStringLiteral(HMI_CTL), {m_socket});
    }
    QVERIFY(p.waitForStarted());
    QByteArray got;
    if (!sent.isEmpty()) {
        QVERIFY(host.accept(10000));
        got = host.line(10000);
        host.answer("ok\n");
    }
    // Ends by itself: such input is refused, not read for ever.
    const bool ended = p.waitForFinished(20000);
    // Comes before the check, since a failing QVERIFY2 returns from the function at once.
    if (!ended)
        p.kill();
    QVERIFY2(ended, "hmi-ctl still reading");
    // The result does not matter: in the /dev/zero rows hmi-ctl may connect or not, as long as it
    // sends no line. In the third row, a "reverse off" sent after the refusal would make got
    // longer than sent.
    host.accept(0);
    if (host.connected())
        got += host.line(200);
    QCOMPARE(got, sent);
    const QStringList err = errLines(p);
    QCOMPARE(p.exitCode(), 65);
    QVERIFY2(err.size() == 1 && err[0].startsWith("hmi-ctl: " + where), qPrintable(err.join('\n')));
}

QTEST_GUILESS_MAIN(tst_HmiCtl)
#include "tst_hmi_ctl.moc"
