// hmi-host under Qt's QML profiler, attached the way Qt Creator attaches: a
// profiler client that went away while the host ran leaves Qt's debug server
// waiting on it while the QML engine is destroyed (in block mode the engine
// control service asks the client to let the engine go, and no one answers).
// `quit` still ends the host, with its outputs written and the exit code it
// had decided.

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <limits>

#include "host_run.h"

namespace {

// Qt's QML debug protocol over TCP: each packet is its length (itself
// included, a little-endian qint32) and a QDataStream. The first packet each
// way is the hello on the "QDeclarativeDebugServer" channel, written with
// Qt 4.7's stream version; after it every packet is a service's name and
// one message for that service, in the stream version the server chose.
class ProfilerClient {
public:
    // Message types of the engine control service and its client.
    enum { EngineAboutToBeAdded = 0, StartWaitingEngine = 0 };
    // Of the profiler's messages: an event, the trace having started.
    enum { Event = 0, StartTrace = 5 };

    // Connects while the host comes up; false once it ended or after 30 s.
    bool connectTo(quint16 port, QProcess& host) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && host.state() != QProcess::NotRunning) {
            m_socket.abort();
            m_socket.connectToHost(QHostAddress::LocalHost, port);
            if (m_socket.waitForConnected(200))
                return true;
            host.waitForFinished(100);
        }
        return false;
    }

    // The hello, as the profiler of Qt Creator sends it; true when the
    // server answered with its own and offers both services.
    bool hello() {
        const QStringList services = {QStringLiteral("EngineControl"),
                                      QStringLiteral("CanvasFrameRate")};
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_7);
        out << QStringLiteral("QDeclarativeDebugServer") << qint32(0) << qint32(1) << services
            << qint32(QDataStream::Qt_DefaultCompiledVersion) << true; // several packets at once
        sendPacket(payload);
        if (!nextPacket(&payload))
            return false;
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_4_7);
        QString name;
        qint32 op = -1, protocol = 0, version = 0;
        QStringList offered;
        QList<float> serviceVersions;
        in >> name >> op >> protocol >> offered >> serviceVersions >> version;
        m_version = version;
        return in.status() == QDataStream::Ok && name == "QDeclarativeDebugClient" && op == 0 &&
               offered.contains(services[0]) && offered.contains(services[1]);
    }

    // In block mode the server announces the engine before it is added and
    // waits for the client: the engine's id, or -1 when nothing came.
    int engineAnnounced() {
        QByteArray message;
        while (nextMessage(QStringLiteral("EngineControl"), &message)) {
            QDataStream in(message);
            in.setVersion(m_version);
            qint32 type = -1, id = -1;
            in >> type >> id;
            if (type == EngineAboutToBeAdded)
                return id;
        }
        return -1;
    }
    void letEngineStart(int engineId) {
        send(QStringLiteral("EngineControl"), qint32(StartWaitingEngine), qint32(engineId));
    }

    // Profiling of every feature on the engine (-1: every engine), with the
    // data kept until it stops; true once the trace started.
    bool startProfiling(int engineId) {
        send(QStringLiteral("CanvasFrameRate"), true, qint32(engineId),
             std::numeric_limits<quint64>::max(), quint32(0), true);
        QByteArray message;
        while (nextMessage(QStringLiteral("CanvasFrameRate"), &message)) {
            QDataStream in(message);
            in.setVersion(m_version);
            qint64 time = 0;
            qint32 kind = -1, event = -1;
            in >> time >> kind >> event;
            if (kind == Event && event == StartTrace)
                return true;
        }
        return false;
    }

    // Gone without a word, as a client that is killed or loses its network.
    void vanish() { m_socket.abort(); }

private:
    template <typename... Values> void send(const QString& service, const Values&... values) {
        QByteArray message;
        QDataStream m(&message, QIODevice::WriteOnly);
        m.setVersion(m_version);
        (m << ... << values);
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(m_version);
        out << service << message;
        sendPacket(payload);
    }
    void sendPacket(const QByteArray& payload) {
        const qint32 size = qToLittleEndian<qint32>(payload.size() + 4);
        m_socket.write(reinterpret_cast<const char*>(&size), 4);
        m_socket.write(payload);
        m_socket.flush();
    }
    // The next packet; false when the connection ended or 30 s went by.
    bool nextPacket(QByteArray* payload) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (m_buffer.size() >= 4) {
                const qint32 size = qFromLittleEndian<qint32>(m_buffer.constData());
                if (size < 4)
                    return false;
                if (m_buffer.size() >= size) {
                    *payload = m_buffer.mid(4, size - 4);
                    m_buffer.remove(0, size);
                    return true;
                }
            }
            if (clock.elapsed() > 30000 || m_socket.state() != QAbstractSocket::ConnectedState)
                return false;
            m_socket.waitForReadyRead(100);
            m_buffer += m_socket.readAll();
        }
    }
    // The next message for service, the others skipped.
    bool nextMessage(const QString& service, QByteArray* message) {
        QByteArray payload;
        while (nextPacket(&payload)) {
            QDataStream in(payload);
            in.setVersion(m_version);
            QString name;
            in >> name >> *message;
            if (in.status() == QDataStream::Ok && name == service)
                return true;
        }
        return false;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    int m_version = QDataStream::Qt_4_7;
};

} // namespace

class tst_HostDebugger : public QObject {
    Q_OBJECT
private slots:
    void quitAfterProfilerVanished_data();
    void quitAfterProfilerVanished();
};

void tst_HostDebugger::quitAfterProfilerVanished_data() {
    QTest::addColumn<bool>("block");
    QTest::addColumn<QString>("scenario"); // played before the client goes
    QTest::addColumn<bool>("outputs");     // with --record and --dump-state
    QTest::addColumn<int>("exitCode");
    QTest::newRow("block") << true << QString() << false << 0;
    QTest::newRow("block, outputs") << true << QString() << true << 0;
    QTest::newRow("block, failed expect") << true << "0 sensor rl 40\n0.1 expect iCVBSStatus 7\n"
                                          << false << 1;
    QTest::newRow("no block, outputs") << false << QString() << true << 0;
}

void tst_HostDebugger::quitAfterProfilerVanished() {
    QFETCH(bool, block);
    QFETCH(QString, scenario);
    QFETCH(bool, outputs);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QTcpServer probe; // a free port of the loopback interface
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    const QString socket = dir.filePath("control");
    const QString recording = dir.filePath("rec.scn");
    const QString dump = dir.filePath("state.json");
    QStringList args = {"--offscreen", "--control", socket,
                        QStringLiteral("-qmljsdebugger=port:%1,host:127.0.0.1%2")
                            .arg(port)
                            .arg(block ? ",block" : "")};
    if (outputs)
        args << "--record" << recording << "--dump-state" << dump;
    if (!scenario.isEmpty())
        args << "--scenario" << hostrun::writeFile(dir.filePath("s.scn"), scenario.toUtf8());

    QProcess host;
    host.start(QStringLiteral(HMI_HOST), args);
    ProfilerClient client;
    QVERIFY2(client.connectTo(port, host), host.readAllStandardError().constData());
    QVERIFY(client.hello());
    // In block mode profiling starts on the announced engine before it is
    // let go, as Qt Creator does it.
    int engine = -1;
    if (block) {
        engine = client.engineAnnounced();
        QVERIFY(engine >= 0);
    }
    QVERIFY(client.startProfiling(engine));
    if (block)
        client.letEngineStart(engine);
    QProcess ctl;
    ctl.start(QStringLiteral(HMI_CTL), {socket, "sensor rl 40"});
    QVERIFY(ctl.waitForFinished(60000));
    QCOMPARE(ctl.exitCode(), 0);
    QByteArray out;
    if (!scenario.isEmpty())
        QVERIFY(hostrun::waitForText(
            host, QProcess::StandardOutput,
            "scenario " + QFile::encodeName(dir.filePath("s.scn")) + " finished", &out));

    client.vanish();
    ctl.start(QStringLiteral(HMI_CTL), {socket, "quit"});
    QVERIFY(ctl.waitForFinished(60000));
    QCOMPARE(ctl.exitCode(), 0);
    // Ends at all: a host still there after a minute is killed and reads as -1.
    const hostrun::Run run = hostrun::finished(host);
    QCOMPARE(run.exitCode, exitCode);
    // The outputs were written whole before the teardown that was cut short.
    if (outputs) {
        const QStringList lines = hostrun::readText(recording).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() &&
                     lines.filter(QRegularExpression(" sensor rl 40$")).size() == 1 &&
                     lines.last().endsWith(" end"),
                 qPrintable(lines.join('\n')));
        QJsonParseError error;
        const QJsonDocument state =
            QJsonDocument::fromJson(hostrun::readText(dump).toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QVERIFY(state.object().value("controller").isObject());
        QVERIFY(QDir(dir.path()).entryList({"*.partial*"}, QDir::Files).isEmpty());
    }
    // Removed before the teardown, which may not get to it.
    QVERIFY(!QFile::exists(socket));
    // In block mode Qt's teardown waits for the client for good; the host
    // says that it cut it short.
    QCOMPARE(run.errLines.contains(
                 "hmi-host: Qt's teardown did not end within 5 s; the outputs are written"),
             block);
}

QTEST_GUILESS_MAIN(tst_HostDebugger)
#include "tst_host_debugger.moc"
