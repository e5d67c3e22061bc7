// hmi-ctl: sends command lines to an hmi-host started with --control and
// prints the answers. Exit status: 0 when every command answered ok, 1 when
// one answered an error, 2 when the host cannot be reached, 64 for a bad
// command line, 66 when the command file cannot be read.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QTextStream>

#include <cstdio>

#include "transport/control_path.h"

namespace {

void errorLine(const QString& message) {
    std::fprintf(stderr, "hmi-ctl: %s\n", message.toUtf8().constData());
}

struct Line {
    QString where; // "FILE:LINE: " or ""
    QString text;
};

class Client {
public:
    explicit Client(int timeoutMs) : m_timeoutMs(timeoutMs) {}

    bool connect(const QString& path) {
        m_socket.connectToServer(path);
        if (m_socket.waitForConnected(m_timeoutMs))
            return true;
        errorLine(
            QStringLiteral("cannot reach hmi-host at %1: %2").arg(path, m_socket.errorString()));
        return false;
    }

    // 0 ok, 1 error answer, 2 connection lost.
    int run(const Line& line) {
        const QByteArray out = line.text.toUtf8() + '\n';
        if (m_socket.write(out) != out.size() || !m_socket.waitForBytesWritten(m_timeoutMs)) {
            errorLine(QStringLiteral("cannot send to hmi-host: %1").arg(m_socket.errorString()));
            return 2;
        }
        for (;;) {
            while (!m_socket.canReadLine()) {
                if (m_socket.state() != QLocalSocket::ConnectedState ||
                    !m_socket.waitForReadyRead(m_timeoutMs)) {
                    if (m_socket.canReadLine())
                        break;
                    errorLine(QStringLiteral("no answer to '%1': %2")
                                  .arg(line.text,
                                       m_socket.state() == QLocalSocket::ConnectedState
                                           ? QStringLiteral("timed out")
                                           : QStringLiteral("the host closed the connection")));
                    return 2;
                }
            }
            QByteArray answer = m_socket.readLine();
            answer.chop(1);
            const QString text = QString::fromUtf8(answer);
            if (text == QLatin1String("ok"))
                return 0;
            if (text.startsWith(QLatin1String("error: "))) {
                std::fprintf(stderr, "%s%s\n", line.where.toUtf8().constData(),
                             text.toUtf8().constData());
                return 1;
            }
            // Data lines of the answer and streamed trace lines.
            const QString shown = text.startsWith(QLatin1String("trace: ")) ? text.mid(7) : text;
            std::printf("%s\n", shown.toUtf8().constData());
            std::fflush(stdout);
        }
    }

private:
    QLocalSocket m_socket;
    int m_timeoutMs;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("hmi-ctl"));
    app.setApplicationVersion(QStringLiteral(AC_PROJECT_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sends COMMAND (the words of one scenario line without its time), or each line of "
        "FILE, to the hmi-host listening on PATH (a bare name lives in $XDG_RUNTIME_DIR), and "
        "prints the answers. Options go before PATH.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption file({"f", "file"}, "Sends the lines of FILE ('-': standard input).",
                                  "FILE");
    const QCommandLineOption timeout(
        {"t", "timeout"}, "Waits at most SECONDS for each answer (default 60).", "SECONDS", "60");
    parser.addOption(file);
    parser.addOption(timeout);
    parser.addPositionalArgument("PATH", "The control socket of hmi-host.");
    parser.addPositionalArgument("COMMAND",
                                 "One command line, e.g. sensor rlm 25; without one, the lines "
                                 "of standard input.",
                                 "[COMMAND...]");
    // Command words may start with '-' (ramp clamp 3 -1 ...).
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(app.arguments())) {
        errorLine(parser.errorText());
        return 64;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    QStringList args = parser.positionalArguments();
    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds <= 0 || seconds > 86400) {
        errorLine(QStringLiteral("--timeout takes seconds, not '%1'").arg(parser.value(timeout)));
        return 64;
    }
    if (args.isEmpty() || (args.size() > 1 && parser.isSet(file))) {
        errorLine(QStringLiteral("give PATH and a COMMAND, or --file FILE and PATH (see --help)"));
        return 64;
    }
    const QString path = host::controlSocketPath(args.takeFirst());
    if (!args.isEmpty() && QStringList({"-f", "--file", "-t", "--timeout"})
                               .contains(args.first().section('=', 0, 0))) {
        errorLine(QStringLiteral("options go before PATH: hmi-ctl %1 ... PATH").arg(args.first()));
        return 64;
    }

    QVector<Line> lines;
    if (parser.isSet(file) || args.isEmpty()) {
        // Without a COMMAND the lines come from standard input.
        const QString name = parser.isSet(file) ? parser.value(file) : QStringLiteral("-");
        QFile f;
        const bool opened = name == "-" ? f.open(stdin, QIODevice::ReadOnly)
                                        : (f.setFileName(name), f.open(QIODevice::ReadOnly));
        if (!opened) {
            errorLine(QStringLiteral("cannot read %1: %2").arg(name, f.errorString()));
            return 66;
        }
        int number = 0;
        while (!f.atEnd()) {
            const QString text = QString::fromUtf8(f.readLine()).trimmed();
            ++number;
            if (text.isEmpty() || text.startsWith('#'))
                continue;
            lines.push_back({QStringLiteral("%1:%2: ").arg(name).arg(number), text});
        }
    } else {
        lines.push_back({QString(), args.join(' ')});
    }

    Client client(static_cast<int>(seconds * 1000));
    if (!client.connect(path))
        return 2;
    int status = 0;
    for (const Line& line : lines) {
        const int result = client.run(line);
        if (result == 2)
            return 2;
        status = qMax(status, result);
    }
    return status;
}
