#ifndef HOST_RUN_H
#define HOST_RUN_H

// Running hmi-host as a user does, for the tests of the whole program: one run
// to its end with its output and state dump, or a live one that a test talks
// to while it goes on.

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

namespace hostrun {

struct Run {
    int exitCode = -1;
    QString out;
    QStringList errLines;
    QJsonObject state;
};

// The host under a file-size limit, as a full disk or a quota cuts its files.
class LimitedProcess : public QProcess {
public:
    explicit LimitedProcess(qint64 fileSizeLimit) : m_limit(fileSizeLimit) {
        if (m_limit < 0)
            return;
        // Qt's own QML cache would be cut as well, and later runs crash on it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
        setProcessEnvironment(env);
    }

protected:
    void setupChildProcess() override {
        if (m_limit < 0)
            return;
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond fails with EFBIG instead
        const rlimit r{static_cast<rlim_t>(m_limit), static_cast<rlim_t>(m_limit)};
        setrlimit(RLIMIT_FSIZE, &r);
    }

private:
    qint64 m_limit;
};

// Waits for a started (or ended) program and collects its exit and output; a
// program still running after timeoutMs is killed and reads as exit -1.
inline Run finished(QProcess& p, int timeoutMs = 60000) {
    Run r;
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.errLines = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return r;
}

inline Run runHost(const QStringList& args, const QString& dumpPath = QString(),
                   qint64 fileSizeLimit = -1) {
    LimitedProcess p(fileSizeLimit);
    p.start(QStringLiteral(HMI_HOST), args);
    Run r = finished(p);
    QFile f(dumpPath);
    if (!dumpPath.isEmpty() && f.open(QIODevice::ReadOnly))
        r.state = QJsonDocument::fromJson(f.readAll()).object();
    return r;
}

// Waits until the host's channel holds text, keeping what it read in *seen;
// false when the host ended or the time was up first.
inline bool waitForText(QProcess& p, QProcess::ProcessChannel channel, const QByteArray& text,
                        QByteArray* seen, int ms = 30000) {
    QElapsedTimer clock;
    clock.start();
    p.setReadChannel(channel);
    while (!seen->contains(text) && clock.elapsed() < ms && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(200);
        seen->append(p.readAll());
    }
    return seen->contains(text);
}

// Waits until a scenario's `dump` line shows on stdout that the session is
// under way; false when the host ended or took 30 s.
inline bool waitForDump(QProcess& p) {
    QByteArray out;
    return waitForText(p, QProcess::StandardOutput, "{\"controller\"", &out);
}

// A new file at path with text; the path, or "" when it was not written whole.
inline QString writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.flush() ? path
                                                                                     : QString();
}

// "" when the file is a PNG of the window with something drawn on it.
inline QString screenshotProblem(const QString& path) {
    QImage image(path);
    if (image.isNull())
        return path + " is not a PNG";
    if (image.width() != 1280 || image.height() != 800)
        return QStringLiteral("%1 is %2x%3").arg(path).arg(image.width()).arg(image.height());
    QHash<QRgb, int> colours;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4, ++samples)
            ++colours[image.pixel(x, y)];
    int most = 0;
    for (int n : colours)
        most = qMax(most, n);
    if (colours.size() < 32 || most > samples * 9 / 10)
        return QStringLiteral("%1 is nearly flat: %2 colours, the commonest on %3 of %4 samples")
            .arg(path)
            .arg(colours.size())
            .arg(most)
            .arg(samples);
    return QString();
}

inline QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// Compares the named values of one section of the dump.
inline QString mismatches(const QJsonObject& section, const QVariantMap& expected) {
    QStringList out;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QVariant got = section.value(it.key()).toVariant();
        if (got != it.value())
            out << QStringLiteral("%1 is %2, not %3")
                       .arg(it.key(), got.toString(), it.value().toString());
    }
    return out.join("; ");
}

// A run of hmi-host that the test talks to while it goes on.
class LiveHost {
public:
    explicit LiveHost(const QStringList& args) { m_process.start(QStringLiteral(HMI_HOST), args); }
    ~LiveHost() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits until stdout (or stderr) holds text; false when the host ends or
    // the time is up first.
    bool waitForOut(const QString& text, int ms = 30000) { return waitFor(&m_out, text, ms); }
    bool waitForErr(const QString& text, int ms = 30000) { return waitFor(&m_err, text, ms); }
    // Waits until stdout holds text `count` times.
    bool waitForOutCount(const QString& text, int count, int ms = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            read();
            if (m_out.count(text) >= count)
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }
    int finish(int ms = 60000) {
        if (!m_process.waitForFinished(ms))
            return -1;
        read();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString output() const { return m_out + m_err; }
    QString err() const { return m_err; }

private:
    void read() {
        m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        m_err += QString::fromUtf8(m_process.readAllStandardError());
    }
    bool waitFor(QString* stream, const QString& text, int ms) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            read();
            if (stream->contains(text))
                return true;
            if (m_process.state() == QProcess::NotRunning || clock.elapsed() > ms)
                return false;
            m_process.waitForReadyRead(50);
        }
    }
    QProcess m_process;
    QString m_out, m_err;
};

inline QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Saves the way editors do: a new file renamed over the old one.
inline bool saveText(const QString& path, const QString& text) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit();
}

} // namespace hostrun

#endif
