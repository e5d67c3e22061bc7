#include "commands/scenario.h"

#include "base/unix_signals.h"
#include "commands/words.h"

#include <QFile>
#include <QTextCodec>

#include <algorithm>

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

// Where the line from `from` ends: at LF, CR or the end of the text.
int lineEnd(const QByteArray& text, int from) {
    const char* const p = text.constData();
    int i = from;
    while (i < text.size() && p[i] != '\n' && p[i] != '\r')
        ++i;
    return i;
}

// The line's bytes as text; false when they are not UTF-8. A byte order mark
// is a character here like any other (only the file's first one is dropped).
bool decodeLine(const char* data, int size, QString* out) {
    static QTextCodec* const utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    *out = utf8->toUnicode(data, size, &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Reads the lines one by one into a scenario, keeping of each only when it
// is due, where its command lies and what kind it is.
class Reader {
public:
    Reader(const QByteArray& text, const QString& file) {
        m_s.file = file;
        m_s.text = text;
        // One record per line at most; the pages reserved beyond are never touched.
        m_s.lines.reserve(static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                           std::count(text.begin(), text.end(), '\r') + 1));
    }

    // "" or why the line cannot be played; `begin` is its first byte in the text.
    QString line(const QString& line, int lineNo, int begin);
    Scenario finish();

private:
    Scenario m_s;
    qint64 m_last = 0;
    qint64 m_busyUntil = 0; // the end of the last ramp
    bool m_ended = false;
};

QString Reader::line(const QString& line, int lineNo, int begin) {
    QString unreadable = controlCharacter(line);
    if (!unreadable.isEmpty())
        return unreadable;
    QStringList words = splitWords(line);
    if (words.isEmpty())
        return QString();
    if (m_ended)
        return QStringLiteral("nothing may follow 'end'");
    QString stamp = words.takeFirst();
    const bool relative = stamp.startsWith('+');
    // Spaces and a time are ASCII: the command starts as many bytes in as
    // characters.
    int indent = 0;
    while (isSpace(line[indent].unicode()))
        ++indent;
    const int commandAt = begin + indent + stamp.size();
    if (relative)
        stamp.remove(0, 1);
    qint64 ms = 0;
    if (!parseSeconds(stamp, &ms)) {
        const QString finer = finerThanMilliseconds(stamp);
        return finer.isEmpty() ? QStringLiteral("'%1' is not a time in seconds").arg(stamp) : finer;
    }
    if (relative)
        ms += m_last;
    if (ms > kMaxScenarioMs)
        return QStringLiteral("time %1 lies beyond the latest time, %2")
            .arg(formatTime(ms), formatTime(kMaxScenarioMs));
    if (ms < m_last)
        return QStringLiteral("time %1 lies before the line above (%2)")
            .arg(formatTime(ms), formatTime(m_last));
    if (words.isEmpty())
        return QStringLiteral("a time needs a command after it");
    Command command;
    QString message;
    if (!parseCommand(words, &command, &message))
        return message;
    if (command.kind == Command::Control)
        return QStringLiteral("'%1' works only over the control socket").arg(words[0]);
    if (command.kind == Command::Boot && ms != 0)
        return QStringLiteral("'%1' only works at time 0").arg(words[0]);
    if (command.words[0].toLower() == "end")
        m_ended = true;
    m_last = ms;
    m_busyUntil = qMax(m_busyUntil, ms + command.durationMs);
    ScenarioLine l;
    l.atMs = ms;
    l.line = lineNo;
    l.begin = commandAt;
    l.kind = command.kind;
    l.checkedAtStart =
        command.kind == Command::Expect || bool(command.verify) || !command.screen.isEmpty();
    m_s.lines.push_back(l);
    return QString();
}

Scenario Reader::finish() {
    m_s.endMs = m_ended ? m_last : qMax(m_last, m_busyUntil) + kScenarioTailMs;
    return std::move(m_s);
}

// Every line is decoded and checked for UTF-8, also after the first error:
// text that is not UTF-8 is named first, wherever it lies.
bool parseText(const QByteArray& text, int from, const QString& file, Scenario* out,
               QString* error) {
    Reader reader(text, file);
    QString failure;
    int failedLine = 0;
    const char* const data = text.constData();
    for (int pos = from, lineNo = 1;; ++lineNo) {
        const int end = lineEnd(text, pos);
        QString line;
        if (!decodeLine(data + pos, end - pos, &line)) {
            *error = QStringLiteral("%1:%2: the line is not UTF-8 text").arg(file).arg(lineNo);
            return false;
        }
        if (failure.isEmpty()) {
            failure = reader.line(line, lineNo, pos);
            failedLine = lineNo;
        }
        if (end == text.size())
            break;
        // LF, CR LF or a lone CR
        pos = end + (data[end] == '\r' && end + 1 < text.size() && data[end + 1] == '\n' ? 2 : 1);
    }
    if (!failure.isEmpty()) {
        *error = QStringLiteral("%1:%2: %3").arg(file).arg(failedLine).arg(failure);
        return false;
    }
    *out = reader.finish();
    return true;
}
} // namespace

QString formatTime(qint64 ms) {
    // Expects a time that is not negative, since the remainder would carry a sign of its own. 2050
    // gives "2.050".
    return QString::asprintf("%lld.%03lld", static_cast<long long>(ms / 1000),
                             static_cast<long long>(ms % 1000));
}

bool Scenario::event(const ScenarioLine& l, ScenarioEvent* out, QString* error) const {
    out->atMs = l.atMs;
    out->line = l.line;
    QString message = QStringLiteral("the line lies outside the scenario's text");
    if (l.begin >= 0 && l.begin <= text.size()) {
        QString line;
        decodeLine(text.constData() + l.begin, lineEnd(text, l.begin) - l.begin, &line);
        if (parseCommand(splitWords(line), &out->command, &message))
            return true;
    }
    *error = message;
    return false;
}

bool picturesWindow(const Scenario& scenario) {
    for (const ScenarioLine& l : scenario.lines) {
        ScenarioEvent e;
        QString error;
        if (l.kind != Command::Host || !scenario.event(l, &e, &error))
            continue;
        const QStringList& w = e.command.words;
        if (w.value(0) == QLatin1String("screenshot") && w.value(2) != QLatin1String("display"))
            return true;
    }
    return false;
}

bool parseScenario(const QString& text, const QString& file, Scenario* out, QString* error) {
    return parseText(text.toUtf8(), 0, file, out, error);
}

bool readScenario(const QByteArray& data, const QString& file, Scenario* out, QString* error) {
    return parseText(data, data.startsWith("\xef\xbb\xbf") ? 3 : 0, file, out, error);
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
