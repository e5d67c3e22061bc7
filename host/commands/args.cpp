/*
 * Turns the words of one command line into checked values for its handler. Word 0 is the command's
 * name and opens the error messages built here, so the list must not be empty. A reader that meets
 * a word that does not fit goes through fail(), which leaves the message in the caller's string.
 * state() builds on integer(), and integer() on toInteger().
 */
#include "commands/args.h"

#include <cmath>

#include "commands/words.h"

namespace host {

bool toInteger(const QString& word, int* out) {
    bool ok = false;
    const QStringView w(word);
    const bool negative = w.startsWith(QLatin1Char('-'));
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        // toInt() in base 16 takes a sign itself, so without this check "0x-5" would pass as -5.
        for (QChar c : w.mid(2))
            if (!isHexDigit(c.unicode()))
                return false;
        *out = w.mid(2).toInt(&ok, 16);
    } else if (isDigits(w.mid(negative ? 1 : 0), 1, int(w.size()))) {
        *out = w.toInt(&ok, 10);
    }
    // Still false when neither branch matched, and false for a number beyond int such as
    // 0x80000000.
    return ok;
}

bool Args::count(int min, int max) {
    const int n = m_w.size() - 1;
    if (n >= min && n <= max)
        return true;
    if (min == max)
        return fail(QStringLiteral("%1 takes %2 argument(s)").arg(m_w[0]).arg(min));
    return fail(QStringLiteral("%1 takes %2 to %3 arguments").arg(m_w[0]).arg(min).arg(max));
}

bool Args::choice(int i, const QStringList& names, int* out) {
    // Only the typed word is lowered, so names must be in lower case. A missing word reads as an
    // empty string.
    const int at = names.indexOf(m_w.value(i).toLower());
    if (at < 0)
        return fail(
            QStringLiteral("%1: '%2' is not one of %3").arg(m_w[0], m_w.value(i), names.join('|')));
    *out = at;
    return true;
}

bool Args::state(int i, const QStringList& names, int min, int max, int* out) {
    const int at = names.indexOf(m_w.value(i).toLower());
    if (at >= 0) {
        *out = at;
        return true;
    }
    // Asked not to report, so that the message below can name both the words and the range.
    if (integer(i, min, max, out, false))
        return true;
    return fail(QStringLiteral("%1: '%2' is neither %3 nor a number from %4 to %5")
                    .arg(m_w[0], m_w.value(i), names.join('|'))
                    .arg(min)
                    .arg(max));
}

bool Args::integer(int i, int min, int max, int* out, bool report) {
    int value = 0;
    if (toInteger(m_w.value(i), &value) && value >= min && value <= max) {
        *out = value;
        return true;
    }
    if (!report)
        return false;
    return fail(QStringLiteral("%1: '%2' is not a number from %3 to %4")
                    .arg(m_w[0], m_w.value(i))
                    .arg(min)
                    .arg(max));
}

bool Args::coordinate(int i, double* out) {
    bool ok = false;
    *out = m_w.value(i).toDouble(&ok);
    if (ok && std::isfinite(*out) && std::fabs(*out) <= kMaxCoordinate)
        return true;
    return fail(QStringLiteral("%1: '%2' is not a coordinate from %3 to %4")
                    .arg(m_w[0], m_w.value(i))
                    .arg(-kMaxCoordinate, 0, 'f', 0)
                    .arg(kMaxCoordinate, 0, 'f', 0));
}

bool Args::onOff(int i, const QString& on, const QString& off, bool* out) {
    const QString w = m_w.value(i).toLower();
    if (w == on || w == off) {
        *out = w == on;
        return true;
    }
    return fail(QStringLiteral("%1: '%2' is not %3|%4").arg(m_w[0], m_w.value(i), on, off));
}

bool Args::seconds(int i, qint64 maxMs, qint64* out) {
    const QString w = m_w.value(i);
    // Rounded, not cut: 1.005 * 1000.0 is just below 1005 in a double. The -1 fails the range
    // check below.
    const qint64 ms = isDecimal(w, 13, 3) ? std::llround(w.toDouble() * 1000.0) : -1;
    const QString finer = finerThanMilliseconds(w);
    if (!finer.isEmpty())
        return fail(QStringLiteral("%1: %2").arg(m_w[0], finer));
    if (ms < 0 || ms > maxMs)
        return fail(QStringLiteral("%1: '%2' is not a time from 0 to %3 seconds")
                        .arg(m_w[0], w)
                        .arg(maxMs / 1000));
    *out = ms;
    return true;
}

bool Args::fail(const QString& message) {
    *m_error = message;
    return false;
}

} // namespace host
