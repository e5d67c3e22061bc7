// hmi-ctl: sends command lines to an hmi-host started with --control and
// prints the answers. Exit status: 0 when every command answered ok, 1 when
// one answered an error, 2 when the host cannot be reached, 64 for a bad
// command line, 65 for a line of the command file that is no text line, 66
// when the command file cannot be read. Lines are sent as they are read, so
// that typed or piped commands keep their timing.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "base/exit_codes.h"
#include "transport/control_path.h"

namespace {

void errorLine(const QString& message) {
    std::fprintf(stderr, "hmi-ctl: %s\n", message.toUtf8().constData());
}

struct Line {
    QString where; // "FILE:LINE: " or ""
    QByteArray text;
};

// The longest line the host takes.
constexpr int kMaxLine = 64 * 1024;

// Reads the next line of `in` into `line` (without its end); false at the end.
// Stops at once at a byte that no text line holds (NUL, control characters
// but tab and CR), so that a device such as /dev/zero ends the run instead of
// being read for ever; `why` then says what is wrong.
bool nextLine(std::FILE* in, QByteArray* line, QString* why) {
    line->clear();
    int c = 0;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7f) {
            *why = QStringLiteral("not a line of text (control characters)");
            return false;
        }
        if (line->size() == kMaxLine) {
            *why = QStringLiteral("line longer than %1 bytes").arg(kMaxLine);
            return false;
        }
        line->append(static_cast<char>(c));
    }
    if (std::ferror(in) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return c != EOF || !line->isEmpty();
}

class Client {
public:
    Client(int timeoutMs, bool waitForHost) : m_timeoutMs(timeoutMs), m_waitForHost(waitForHost) {}

    bool connect(const QString& path) {
        QString why;
        if (!host::checkRuntimeFolder(path, &why)) {
            errorLine(QStringLiteral("cannot reach hmi-host at %1: %2").arg(path, why));
            return false;
        }
        if (!(m_waitForHost ? waitForSocket(path) : QFileInfo::exists(path))) {
            errorLine(QStringLiteral("cannot reach hmi-host: no control socket %1 (is hmi-host "
                                     "running with --control %1?)")
                          .arg(path));
            return false;
        }
        m_socket.connectToServer(path);
        if (m_socket.waitForConnected(m_timeoutMs))
            return true;
        errorLine(
            QStringLiteral("cannot reach hmi-host at %1: %2").arg(path, m_socket.errorString()));
        return false;
    }

    // kCtlOk, kCtlErrorAnswer, or kCtlNoHost when the connection is lost.
    int run(const Line& line) {
        const QByteArray out = line.text + '\n';
        if (m_socket.write(out) != out.size() || !m_socket.waitForBytesWritten(m_timeoutMs)) {
            errorLine(QStringLiteral("cannot send to hmi-host: %1").arg(m_socket.errorString()));
            return host::kCtlNoHost;
        }
        for (;;) {
            while (!m_socket.canReadLine()) {
                if (m_socket.state() != QLocalSocket::ConnectedState ||
                    !m_socket.waitForReadyRead(m_timeoutMs)) {
                    if (m_socket.canReadLine())
                        break;
                    errorLine(QStringLiteral("no answer to '%1': %2")
                                  .arg(QString::fromUtf8(line.text),
                                       m_socket.state() == QLocalSocket::ConnectedState
                                           ? QStringLiteral("timed out")
                                           : QStringLiteral("the host closed the connection")));
                    return host::kCtlNoHost;
                }
            }
            QByteArray answer = m_socket.readLine();
            answer.chop(1);
            const QString text = QString::fromUtf8(answer);
            if (text == QLatin1String("ok"))
                return host::kCtlOk;
            if (text.startsWith(QLatin1String("error: "))) {
                std::fprintf(stderr, "%s%s\n", line.where.toUtf8().constData(),
                             text.toUtf8().constData());
                return host::kCtlErrorAnswer;
            }
            // Data lines of the answer and streamed trace lines.
            const QString shown = text.startsWith(QLatin1String("trace: ")) ? text.mid(7) : text;
            std::printf("%s\n", shown.toUtf8().constData());
            std::fflush(stdout);
        }
    }

private:
    // With --wait, a host started just before, in the background of the same
    // shell, may not listen yet: its socket is waited for as long as an answer
    // would be. Without it a missing socket is an error at once, as a mistyped
    // name is.
    bool waitForSocket(const QString& path) const {
        QElapsedTimer clock;
        clock.start();
        bool told = false;
        while (!QFileInfo::exists(path)) {
            if (clock.elapsed() >= m_timeoutMs)
                return false;
            if (!told && clock.elapsed() >= 1000) {
                errorLine(QStringLiteral("waiting for hmi-host to listen on %1").arg(path));
                told = true;
            }
            QThread::msleep(20);
        }
        return true;
    }

    QLocalSocket m_socket;
    int m_timeoutMs;
    bool m_waitForHost;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("hmi-ctl"));
    app.setApplicationVersion(QStringLiteral(AC_PROJECT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sends COMMAND (the words of one scenario line without its time), or each line of "
        "FILE, to the hmi-host listening on PATH (a bare name lives in $XDG_RUNTIME_DIR or "
        "the private /tmp/hmi-host-runtime-UID), and "
        "prints the answers. Options go before PATH.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption file({"f", "file"}, "Sends the lines of FILE ('-': standard input).",
                                  "FILE");
    const QCommandLineOption timeout(
        {"t", "timeout"},
        "Waits at most SECONDS for each answer, and with --wait for the host to listen "
        "(default 60).",
        "SECONDS", "60");
    const QCommandLineOption wait(
        {"w", "wait"}, "Waits for the host to listen when PATH is not there yet (a host just "
                       "started in the background), within the timeout.");
    parser.addOption(file);
    parser.addOption(timeout);
    parser.addOption(wait);
    parser.addPositionalArgument("PATH", "The control socket of hmi-host.");
    parser.addPositionalArgument("COMMAND",
                                 "One command line, e.g. sensor rlm 25; without one, the lines "
                                 "of standard input.",
                                 "[COMMAND...]");
    // Command words may start with '-' (ramp clamp 3 -1 ...).
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(app.arguments())) {
        errorLine(parser.errorText());
        return host::kCtlUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    QStringList args = parser.positionalArguments();
    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    // From a millisecond, the finest wait there is, to a day.
    if (!ok || !std::isfinite(seconds) || seconds < 0.001 || seconds > 86400) {
        errorLine(QStringLiteral("--timeout takes seconds from 0.001 to 86400, not '%1'")
                      .arg(parser.value(timeout)));
        return host::kCtlUsage;
    }
    if (args.isEmpty() || (args.size() > 1 && parser.isSet(file))) {
        errorLine(QStringLiteral("give PATH and a COMMAND, or --file FILE and PATH (see --help)"));
        return host::kCtlUsage;
    }
    const QString path = host::controlSocketPath(args.takeFirst());
    if (!args.isEmpty() && QStringList({"-f", "--file", "-t", "--timeout", "-w", "--wait"})
                               .contains(args.first().section('=', 0, 0))) {
        errorLine(QStringLiteral("options go before PATH: hmi-ctl %1 ... PATH").arg(args.first()));
        return host::kCtlUsage;
    }

    // Without a COMMAND the lines come from standard input.
    const bool fromFile = parser.isSet(file) || args.isEmpty();
    const QString name = parser.isSet(file) ? parser.value(file) : QStringLiteral("-");
    std::FILE* in = nullptr;
    if (fromFile) {
        in = name == "-" ? stdin : std::fopen(QFile::encodeName(name).constData(), "rb");
        struct stat st {};
        const bool folder = in != nullptr && ::fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode);
        if (in == nullptr || folder) {
            errorLine(QStringLiteral("cannot read %1: %2")
                          .arg(name, folder ? QStringLiteral("it is a folder")
                                            : QString::fromLocal8Bit(std::strerror(errno))));
            return host::kCtlCannotRead;
        }
    }

    Client client(static_cast<int>(std::lround(seconds * 1000)), parser.isSet(wait));
    if (!client.connect(path))
        return host::kCtlNoHost;
    if (!fromFile) {
        const int result = client.run({QString(), args.join(' ').toUtf8()});
        return result;
    }
    int status = host::kCtlOk;
    int number = 0;
    QByteArray bytes;
    QString why;
    while (nextLine(in, &bytes, &why)) {
        ++number;
        const QByteArray text = bytes.trimmed();
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        const int result = client.run({QStringLiteral("%1:%2: ").arg(name).arg(number), text});
        if (result == host::kCtlNoHost)
            return host::kCtlNoHost;
        status = qMax(status, result);
    }
    if (!why.isEmpty()) {
        errorLine(QStringLiteral("%1:%2: %3").arg(name).arg(number + 1).arg(why));
        return host::kCtlBadLine;
    }
    return status;
}
