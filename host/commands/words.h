#ifndef HOST_WORDS_H
#define HOST_WORDS_H

// Character checks of the command language's words, written out so that
// reading a line costs a pass over its characters and no pattern matching.

#include <QString>
#include <QStringView>

namespace host {

// Whitespace between words: ASCII space, tab, LF, VT, FF and CR.
constexpr bool isSpace(char16_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
constexpr bool isHexDigit(char16_t c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// From `min` to `max` decimal digits and nothing else.
bool isDigits(QStringView s, int min, int max);
// Digits, a '.' and from 1 to `maxDecimals` digits after it, or digits alone:
// from 1 to `maxWhole` digits before the point.
bool isDecimal(QStringView s, int maxWhole, int maxDecimals);
// Times count whole milliseconds: "" for a time that may be one, else the
// reason when it has more than three decimals ("0.0005").
QString finerThanMilliseconds(QStringView s);
// Two hex digits.
bool isHexByte(QStringView s);
// A name: a letter or '_', then letters, digits and '_'.
bool isIdentifier(QStringView s);

} // namespace host

#endif
