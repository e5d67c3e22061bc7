#ifndef HOST_TESTS_HOST_BENCH_H
#define HOST_TESTS_HOST_BENCH_H

// The host as a test bench, for the process-level tests of the folders: runs
// of hmi-host (and of hmi-ctl, where the test is given HMI_CTL), the test
// scenarios, the host's own error lines, the JUnit report read back, a host
// with a control socket and a raw client of that socket.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/types.h>

#include "host_run.h"

namespace bench {

using hostrun::finished;
using hostrun::Run;

inline Run run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    return finished(p);
}

inline Run host(const QStringList& args) {
    return run(QStringLiteral(HMI_HOST), QStringList{"--offscreen"} + args);
}

inline QString fixture(const QString& name) {
    return QStringLiteral(TEST_SCENARIOS) + '/' + name + QStringLiteral(".scn");
}

inline QJsonObject readJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    return hostrun::writeFile(dir.filePath(name), text);
}

// The lines of stderr that are the host's own (the plug-in's start-up error
// lines come on every run).
inline QStringList hostLines(const QStringList& errLines) {
    return errLines.filter(QRegularExpression("^hmi-host: "));
}

// One JUnit file as counts and cases.
struct Report {
    bool parsed = false;
    QMap<QString, int> counts; // of the testsuite
    QStringList cases;         // name, or "name: failure message"
};

inline Report readJUnit(const QString& path) {
    Report r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    QXmlStreamReader x(&f);
    QString current;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("testsuite")) {
            for (const char* key : {"tests", "failures", "errors", "skipped"})
                r.counts[key] = a.value(QLatin1String(key)).toInt();
        } else if (x.name() == QLatin1String("testcase")) {
            current = a.value("name").toString();
            r.cases << current;
        } else if (x.name() == QLatin1String("failure") || x.name() == QLatin1String("skipped")) {
            r.cases.last() =
                current + ": " + x.name().toString() + ": " + a.value("message").toString();
        }
    }
    r.parsed = !x.hasError();
    return r;
}

// hmi-host with a control socket, up until the test ends it.
class LiveHost {
public:
    // With descriptorLimit the host may have that many files open at once.
    LiveHost(const QString& socket, const QStringList& extra = {}, int descriptorLimit = 0)
        : m_socket(socket) {
        const QStringList args = QStringList{"--offscreen", "--control", socket} + extra;
        if (descriptorLimit > 0)
            m_process.start("/bin/sh", QStringList{"-c",
                                                   QStringLiteral("ulimit -n %1 && exec "
                                                                  "\"$0\" \"$@\"")
                                                       .arg(descriptorLimit),
                                                   QStringLiteral(HMI_HOST)} +
                                           args);
        else
            m_process.start(QStringLiteral(HMI_HOST), args);
    }
    ~LiveHost() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for the host's "control socket PATH" line.
    bool ready() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            m_out += m_process.readAllStandardOutput();
            if (m_out.contains("control socket " + QFile::encodeName(m_socket)))
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(200);
        }
        return false;
    }
    Run stop(int signal) {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        Run r = finished(m_process);
        r.out.prepend(QString::fromUtf8(m_out));
        return r;
    }
    Run wait() {
        Run r = finished(m_process);
        r.out.prepend(QString::fromUtf8(m_out));
        return r;
    }

private:
    QString m_socket;
    QProcess m_process;
    QByteArray m_out;
};

#ifdef HMI_CTL
inline Run ctl(const QStringList& args, const QByteArray& input = {}) {
    return run(QStringLiteral(HMI_CTL), args, input);
}
#endif

// A raw client of the control socket.
class RawClient {
public:
    bool connect(const QString& path) {
        m_socket.connectToServer(path);
        return m_socket.waitForConnected(5000);
    }
    void send(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    // The next line that is not a trace line ("" on timeout or close).
    QString answer(QStringList* traces = nullptr, int ms = 10000) {
        for (;;) {
            while (!m_socket.canReadLine())
                if (!m_socket.waitForReadyRead(ms))
                    return m_socket.canReadLine() ? QString() : QStringLiteral("<none>");
            const QString line = QString::fromUtf8(m_socket.readLine()).trimmed();
            if (!line.startsWith("trace: "))
                return line;
            if (traces != nullptr)
                *traces << line;
        }
    }
    QString command(const QByteArray& line, int ms = 10000) {
        send(line + '\n');
        return answer(nullptr, ms);
    }
    bool closedByHost(int ms = 10000) {
        if (m_socket.state() == QLocalSocket::UnconnectedState)
            return true;
        m_socket.waitForDisconnected(ms);
        return m_socket.state() == QLocalSocket::UnconnectedState;
    }
    QLocalSocket& socket() { return m_socket; }

private:
    QLocalSocket m_socket;
};

} // namespace bench

#endif
