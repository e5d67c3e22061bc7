#ifndef HOST_ARGS_H
#define HOST_ARGS_H

// The arguments of one command line as its handler reads them: each reader
// checks one word and, when it does not fit, writes the error and returns
// false, so that a handler is a chain of reads.

#include <QString>
#include <QStringList>

namespace host {

// Pointer positions stay far inside the int range the window's events use.
constexpr double kMaxCoordinate = 1000000;

// Decimal ("045" is 45, never octal) or hexadecimal with 0x ("0x2c" is 44).
bool toInteger(const QString& word, int* out);

class Args {
public:
    Args(const QStringList& w, QString* error) : m_w(w), m_error(error) {}

    // From min to max words after the command's name.
    bool count(int min, int max);
    bool choice(int i, const QStringList& names, int* out);
    // A name of the list (its index) or a number.
    bool state(int i, const QStringList& names, int min, int max, int* out);
    bool integer(int i, int min, int max, int* out, bool report = true);
    // A finite decimal number, fractions and exponents allowed (recordings
    // write them so); no NaN, no infinity, nothing beyond kMaxCoordinate.
    bool coordinate(int i, double* out);
    bool onOff(int i, const QString& on, const QString& off, bool* out);
    // Seconds with up to three decimals (no sign, no exponent) from 0 to
    // maxMs, as milliseconds.
    bool seconds(int i, qint64 maxMs, qint64* out);
    bool fail(const QString& message);
    QString* error() const { return m_error; }

private:
    const QStringList& m_w;
    QString* m_error;
};

} // namespace host

#endif
