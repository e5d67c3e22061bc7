/*
 * Turns a scenario file into a checked list of timed events. loadScenario reads the bytes from a
 * file or pipe, readScenario decodes them as UTF-8, and parseScenario walks the lines, works out
 * their times and hands the remaining words to parseCommand. The first error ends the load with
 * one message. The caller's Scenario is assigned only after the last line has passed, so a failed
 * load leaves it as it was.
 */
#include "commands/scenario.h"

#include "app/unix_signals.h"
#include "commands/words.h"

#include <QFile>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {
// Seconds with up to three decimals; no exponent, no sign. Read as integers so
// that every millisecond up to kMaxScenarioMs comes back exactly.
bool parseSeconds(const QString& text, qint64* ms) {
    QStringView t(text);
    // A zero is dropped only when another digit follows: "007" becomes "7", while "0.5" keeps its
    // zero.
    while (t.size() > 1 && t[0] == '0' && isDigit(t[1].unicode()))
        t = t.mid(1); // leading zeros do not count towards the 13 digits
    if (!isDecimal(t, 13, 3))
        return false;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const qint64 seconds = t.left(dot < 0 ? t.size() : dot).toLongLong();
    qint64 fraction = 0;
    if (dot >= 0) {
        const QStringView digits = t.mid(dot + 1);
        fraction = digits.toLongLong();
        // Missing decimals are filled up to milliseconds: in "2.5" the 5 grows to 500, giving 2500
        // ms, and in "2.05" it grows to 50, giving 2050 ms.
        for (qsizetype i = digits.size(); i < 3; ++i)
            fraction *= 10;
    }
    *ms = seconds * 1000 + fraction;
    return true;
}

// "" or what makes the line unreadable: a control character other than a tab.
QString controlCharacter(const QString& line) {
    for (int i = 0; i < line.size(); ++i) {
        // Columns count UTF-16 units, so a character outside the basic plane earlier in the line
        // counts as two.
        const ushort c = line[i].unicode();
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return QStringLiteral("the line holds the control character 0x%1 at column %2")
                .arg(c, 2, 16, QLatin1Char('0'))
                .arg(i + 1);
    }
    return QString();
}

QString normalisedLineEnds(QString text) {
    // CR LF must go first; in the other order each pair would become two line ends and shift the
    // line numbers in messages.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\r', '\n');
    return text;
}
} // namespace

QString formatTime(qint64 ms) {
    // Expects a time that is not negative, since the remainder would carry a sign of its own. 2050
    // gives "2.050".
    return QString::asprintf("%lld.%03lld", static_cast<long long>(ms / 1000),
                             static_cast<long long>(ms % 1000));
}

bool parseScenario(const QString& text, const QString& file, Scenario* out, QString* error) {
    Scenario s;
    s.file = file;
    qint64 last = 0;
    qint64 busyUntil = 0; // the end of the last ramp
    bool ended = false;
    const QStringList lines = normalisedLineEnds(text).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        auto fail = [&](const QString& message) {
            *error = QStringLiteral("%1:%2: %3").arg(file).arg(lineNo).arg(message);
            return false;
        };
        // The raw line is tested before it is split, so comment text must be free of control
        // characters too.
        const QString unreadable = controlCharacter(lines[i]);
        if (!unreadable.isEmpty())
            return fail(unreadable);
        QStringList words = splitWords(lines[i]);
        // Skipped before the test for 'end', so blank lines may still follow it.
        if (words.isEmpty())
            continue;
        if (ended)
            return fail(QStringLiteral("nothing may follow 'end'"));
        QString stamp = words.takeFirst();
        const bool relative = stamp.startsWith('+');
        if (relative)
            stamp.remove(0, 1);
        qint64 ms = 0;
        if (!parseSeconds(stamp, &ms))
            return fail(QStringLiteral("'%1' is not a time in seconds").arg(stamp));
        // last is 0 until a command line has been read, so a "+" on the first one counts from the
        // start.
        if (relative)
            ms += last;
        // Tested on the sum, so that a chain of relative times cannot creep past the limit. The
        // sum cannot overflow: 13 digits of seconds stay below 10^16 ms, and last is at most
        // 10^15.
        if (ms > kMaxScenarioMs)
            return fail(QStringLiteral("time %1 lies beyond the latest time, %2")
                            .arg(formatTime(ms), formatTime(kMaxScenarioMs)));
        // Equal times are allowed, and such events keep the order of their lines.
        if (ms < last)
            return fail(QStringLiteral("time %1 lies before the line above (%2)")
                            .arg(formatTime(ms), formatTime(last)));
        if (words.isEmpty())
            return fail(QStringLiteral("a time needs a command after it"));
        ScenarioEvent e;
        e.atMs = ms;
        e.line = lineNo;
        QString message;
        if (!parseCommand(words, &e.command, &message))
            return fail(message);
        if (e.command.kind == Command::Control)
            return fail(QStringLiteral("'%1' works only over the control socket").arg(words[0]));
        // The resolved time is what counts, so "+0" passes as well while the time is still 0.
        if (e.command.kind == Command::Boot && ms != 0)
            return fail(QStringLiteral("'%1' only works at time 0").arg(words[0]));
        if (e.command.words[0].toLower() == "end")
            ended = true;
        last = ms;
        // The maximum is kept because a short ramp may start and finish while a longer one is
        // still running.
        busyUntil = qMax(busyUntil, ms + e.command.durationMs);
        s.events.push_back(std::move(e));
    }
    // An 'end' line sets the end even if a ramp is still running. Without one, a last line at
    // 4.000 and a ramp lasting until 5.500 give 6500 ms; a file without commands gives 1000 ms.
    s.endMs = ended ? last : qMax(last, busyUntil) + kScenarioTailMs;
    *out = std::move(s);
    return true;
}

bool readScenario(const QByteArray& data, const QString& file, Scenario* out, QString* error) {
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    {
        QTextCodec::ConverterState state;
        const QString text = utf8->toUnicode(data.constData(), data.size(), &state);
        // remainingChars is not zero when the data stops in the middle of a multi-byte character.
        if (state.invalidChars == 0 && state.remainingChars == 0)
            return parseScenario(text, file, out, error);
    }
    // Decoded again line by line, so that the message can point at the line.
    QByteArray bytes = data;
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    // Cutting at the LF byte cannot split a character, because the bytes of a multi-byte UTF-8
    // sequence are all 0x80 or above.
    const QList<QByteArray> lines = bytes.split('\n');
    QStringList text;
    for (int i = 0; i < lines.size(); ++i) {
        QTextCodec::ConverterState state;
        text << utf8->toUnicode(lines[i].constData(), lines[i].size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            *error = QStringLiteral("%1:%2: the line is not UTF-8 text").arg(file).arg(i + 1);
            return false;
        }
    }
    return parseScenario(text.join('\n'), file, out, error);
}

namespace {
// Also bounds how long a stop signal can go unnoticed when it does not interrupt the poll itself.
constexpr int kPipePollMs = 100;

// Waits until the pipe has something to read or its writer went; says once
// when that takes a while, so that a pipe nobody writes to is not a silent hang.
// A stop signal ends the wait.
bool waitReadable(int fd, const QString& path, bool* told, QString* why) {
    pollfd p{fd, POLLIN, 0};
    // Adds up poll timeouts instead of measuring time, so it is only approximate when signals cut
    // a wait short.
    for (int waited = 0;; waited += kPipePollMs) {
        const int n = ::poll(&p, 1, kPipePollMs);
        // poll() also returns for a hang-up or an error without being asked to; the read that
        // follows tells them apart.
        if (n > 0)
            return true;
        // An interrupted poll is no failure: the signal may be the stop signal, which is tested
        // next.
        if (n < 0 && errno != EINTR) {
            *why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (stopSignal() != 0) {
            *why = QStringLiteral("the host was stopped before the pipe's writer came");
            return false;
        }
        // The flag belongs to the caller, so later waits for the same pipe stay quiet.
        if (waited >= 1000 && !*told) {
            *told = true;
            std::fprintf(stderr, "hmi-host: waiting for the scenario from the pipe %s\n",
                         path.toUtf8().constData());
            std::fflush(stderr);
        }
    }
}

bool readFile(const QString& path, QByteArray* data, QString* error) {
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("cannot read scenario %1: %2").arg(path, why);
        return false;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(st.st_mode))
        return fail(QStringLiteral("it is a folder"));
    // A pipe opened without O_NONBLOCK would block in open() until a writer comes.
    const bool regular = S_ISREG(st.st_mode);
    // O_NONBLOCK stays in force for read() too, which then gives EAGAIN instead of blocking, and
    // the wait goes through waitReadable with its check for a stop signal.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | (regular ? 0 : O_NONBLOCK));
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    bool told = false;
    QString why;
    char buffer[65536];
    // Reading a pipe that has had no writer yet would give end of file at once.
    if (!regular)
        waitReadable(fd, path, &told, &why);
    // why doubles as the stop flag: a failed wait, an oversized file and a read error all fill it,
    // so the results of waitReadable need no test of their own.
    while (why.isEmpty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data->append(buffer, static_cast<int>(n));
            // Tested after each block, so the data exceeds the limit by one buffer at most.
            if (data->size() > kMaxScenarioBytes)
                why = QStringLiteral("it is larger than %1 MiB").arg(kMaxScenarioBytes >> 20);
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitReadable(fd, path, &told, &why);
        } else if (errno != EINTR) {
            why = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    ::close(fd);
    // fail() returns false, so this is true without a reason and otherwise writes the message.
    // Either way the descriptor is already closed.
    return why.isEmpty() || fail(why);
}
} // namespace

bool loadScenario(const QString& path, Scenario* out, QString* error) {
    QByteArray data;
    return readFile(path, &data, error) && readScenario(data, path, out, error);
}

} // namespace host
