/*
 * Checks the form of command words character by character, accepting ASCII digits and letters
 * only. The number checks build on each other: finerThanMilliseconds relies on isDecimal, and that
 * on isDigits.
 */
#include "commands/words.h"

namespace host {

bool isDigits(QStringView s, int min, int max) {
    if (s.size() < min || s.size() > max)
        return false;
    for (QChar c : s)
        if (!isDigit(c.unicode()))
            return false;
    return true;
}

bool isDecimal(QStringView s, int maxWhole, int maxDecimals) {
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return isDigits(s, 1, maxWhole);
    // Both sides need a digit, so ".5" and "5." fail; a second point falls into the right part and
    // fails there.
    return isDigits(s.left(dot), 1, maxWhole) && isDigits(s.mid(dot + 1), 1, maxDecimals);
}

bool isHexByte(QStringView s) {
    return s.size() == 2 && isHexDigit(s[0].unicode()) && isHexDigit(s[1].unicode());
}

bool isIdentifier(QStringView s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && isDigit(c)))
            return false;
    }
    return true;
}

QString finerThanMilliseconds(QStringView s) {
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // Passing the word's own decimal count lifts that limit: "0.0005" gets the message, while
    // "0.500" and "x.0005" give an empty string.
    if (dot < 0 || s.size() - dot - 1 <= 3 || !isDecimal(s, 13, int(s.size() - dot - 1)))
        return QString();
    return QStringLiteral("'%1' has more than three decimals; times count whole milliseconds")
        .arg(s);
}

} // namespace host
