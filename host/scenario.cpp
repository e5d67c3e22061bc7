/*
 * Turns scenario text into a list of timed events and works out when the session ends.
 * loadScenario reads the file and passes its text to parseScenario, which checks the time on each
 * non-blank line before parseCommand sees the remaining words. The first bad line stops parsing
 * with an error, and the caller's Scenario is written only when the whole text is good.
 */
#include "scenario.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace host {

namespace {
// Seconds with up to three decimals; no exponent, no sign.
bool parseSeconds(const QString& text, qint64* ms) {
    static const QRegularExpression kTime(QStringLiteral("^\\d+(\\.\\d{1,3})?$"));
    if (!kTime.match(text).hasMatch())
        return false;
    // A product such as 1.001 * 1000 can land just below the whole number, so the result is
    // rounded rather than truncated.
    const double seconds = text.toDouble();
    if (seconds > 24 * 3600)
        return false;
    *ms = static_cast<qint64>(std::llround(seconds * 1000.0));
    return true;
}
} // namespace

QString formatTime(qint64 ms) {
    return QString::asprintf("%lld.%03lld", static_cast<long long>(ms / 1000),
                             static_cast<long long>(ms % 1000));
}

bool parseScenario(const QString& text, const QString& file, Scenario* out, QString* error) {
    Scenario s;
    s.file = file;
    qint64 last = 0;
    qint64 busyUntil = 0; // the end of the last ramp
    bool ended = false;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        auto fail = [&](const QString& message) {
            *error = QStringLiteral("%1:%2: %3").arg(file).arg(lineNo).arg(message);
            return false;
        };
        QStringList words = splitWords(lines[i]);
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
        // After a line at 2500 ms, "+0.5" gives 3000. Equal times pass the check below, so several
        // commands can share one moment.
        if (relative)
            ms += last;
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
        // The test uses the resolved time, so "+0" on the first line counts as time 0 too.
        if (e.command.kind == Command::Boot && ms != 0)
            return fail(QStringLiteral("'%1' only works at time 0").arg(words[0]));
        if (e.command.words[0].toLower() == "end")
            ended = true;
        last = ms;
        // The maximum matters when ramps overlap: 5000 ms from 1000 outlasts 1000 ms from 2000, so
        // this stays at 6000.
        busyUntil = qMax(busyUntil, ms + e.command.durationMs);
        s.events.push_back(std::move(e));
    }
    // An `end` line cuts off ramps still running. Without one, a last line at 2000 and a ramp
    // until 6000 give 7000.
    s.endMs = ended ? last : qMax(last, busyUntil) + kScenarioTailMs;
    *out = std::move(s);
    return true;
}

bool loadScenario(const QString& path, Scenario* out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read scenario %1: %2").arg(path, f.errorString());
        return false;
    }
    return parseScenario(QString::fromUtf8(f.readAll()), path, out, error);
}

} // namespace host
