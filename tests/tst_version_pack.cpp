// Packing of the version report: digit values, the positions each kind reads,
// and strings that are short or hold other characters where digits belong.

#include <QtTest>

#include <cstring>
#include <memory>

#include "logic/version_pack.h"

namespace {

// The string in a heap block of exactly its length, so that a read past its
// end is caught by the address sanitizer.
struct ExactString {
    explicit ExactString(const QByteArray& s) : len(std::size_t(s.size())) {
        // An empty string leaves the pointer null with length 0, so the rows with empty input also
        // check that the packer does not touch the data then. Nothing is copied after the last
        // character, not even a terminator.
        if (len > 0) {
            data.reset(new unsigned char[len]);
            std::memcpy(data.get(), s.constData(), len);
        }
    }
    std::unique_ptr<unsigned char[]> data;
    std::size_t len;
};

// Lower-case two-digit bytes joined by single spaces, the same form report() builds; the two must
// stay alike because pack() compares them as text.
QString hex(const unsigned char* b, std::size_t n) {
    QStringList parts;
    for (std::size_t i = 0; i < n; ++i)
        parts << QString::asprintf("%02x", b[i]);
    return parts.join(' ');
}

// Bytes 0 to 5 as given, the remaining 26 zero.
QString report(const char* head) {
    QString s = QString::fromLatin1(head);
    // Six bytes from head and 26 here make 32, so a report of another size fails the comparison
    // too.
    for (int i = 0; i < 26; ++i)
        s += " 00";
    return s;
}

} // namespace

class tst_VersionPack : public QObject {
    Q_OBJECT

private slots:
    void digit_data();
    void digit();
    void pack_data();
    void pack();
    void positionsRead_data();
    void positionsRead();
};

void tst_VersionPack::digit_data() {
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("value");
    for (int d = 0; d <= 9; ++d)
        QTest::addRow("'%d'", d) << ('0' + d) << d;
    // '/' and ':' are the neighbours of the digit range in ASCII, so an off-by-one in either bound
    // shows up in these two rows.
    QTest::newRow("'/' below '0'") << int('/') << 0;
    QTest::newRow("':' above '9'") << int(':') << 0;
    QTest::newRow("letter") << int('x') << 0;
    QTest::newRow("NUL") << 0 << 0;
    // 0x80 | '5' is 0xB5; a digit test that dropped the top bit would read it as 5.
    QTest::newRow("high bit set on '5'") << (0x80 | '5') << 0;
    QTest::newRow("0xFF") << 0xFF << 0;
}

void tst_VersionPack::digit() {
    QFETCH(int, c);
    QFETCH(int, value);
    QCOMPARE(int(aclogic::versionDigit(static_cast<unsigned char>(c))), value);
}

void tst_VersionPack::pack_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    // Positions count from 0. Kind 5 reads 3 to 8 as three pairs, 12 34 56, skips the x at 9, and
    // puts the lone 7 from position 10 into the low half of byte 4, giving 07.
    QTest::newRow("kind 5") << QByteArray("abc123456x7") << 5 << report("00 12 34 56 07 00");
    QTest::newRow("kind 6") << QByteArray("abcdefg12.34.56.78") << 6 << report("00 12 34 56 78 00");
    QTest::newRow("kind 9") << QByteArray("1.234.567890") << 9 << report("00 12 34 56 78 90");
    QTest::newRow("kind 9, longer string")
        << QByteArray("9.876.543210-extra") << 9 << report("00 98 76 54 32 10");
    QTest::newRow("kind 7") << QByteArray("abc123456x7") << 7 << report("00 00 00 00 00 00");
    QTest::newRow("kind 4") << QByteArray("1.234.567890") << 4 << report("00 00 00 00 00 00");
    QTest::newRow("kind -1") << QByteArray("1.234.567890") << -1 << report("00 00 00 00 00 00");

    // Positions at or past the end count as digit 0.
    QTest::newRow("kind 5, empty") << QByteArray() << 5 << report("00 00 00 00 00 00");
    // The 7 here is at position 9, which kind 5 does not read, and position 10 is past the end, so
    // byte 4 becomes 00.
    QTest::newRow("kind 5, one short")
        << QByteArray("abc1234567") << 5 << report("00 12 34 56 00 00");
    QTest::newRow("kind 5, ends mid byte")
        << QByteArray("abc12") << 5 << report("00 12 00 00 00 00");
    QTest::newRow("kind 5, ends before the high digit")
        << QByteArray("abc1") << 5 << report("00 10 00 00 00 00");
    QTest::newRow("kind 6, one short")
        << QByteArray("abcdefg12.34.56.7") << 6 << report("00 12 34 56 70 00");
    QTest::newRow("kind 6, only the first pair")
        << QByteArray("abcdefg12") << 6 << report("00 12 00 00 00 00");
    // The missing position 11 gives the same report as the real 0 in "1.234.567890": the packed
    // form cannot tell the two apart.
    QTest::newRow("kind 9, one short")
        << QByteArray("1.234.56789") << 9 << report("00 12 34 56 78 90");
    QTest::newRow("kind 9, three characters")
        << QByteArray("1.2") << 9 << report("00 12 00 00 00 00");
    QTest::newRow("kind 9, one character") << QByteArray("7") << 9 << report("00 70 00 00 00 00");

    // Anything but a digit where a digit is read counts as 0.
    QTest::newRow("kind 9, letters")
        << QByteArray("a.bcd.efghij") << 9 << report("00 00 00 00 00 00");
    QTest::newRow("kind 6, some letters")
        << QByteArray("abcdefgXY.34.5Z.78") << 6 << report("00 00 34 50 78 00");
    QTest::newRow("kind 5, bytes with the high bit")
        << QByteArray("abc\xb1\xb2\xff\xfe\x80\x35x7") << 5 << report("00 00 00 05 07 00");
    // The literal is split because "\0" followed by 34 would be read as the single octal escape
    // \034. The explicit length 11 keeps the bytes after the NUL, where the constructor would
    // otherwise stop.
    QTest::newRow("kind 5, NUL inside") << QByteArray("abc1\0"
                                                      "3456x7",
                                                      11)
                                        << 5 << report("00 10 34 56 07 00");
}

void tst_VersionPack::pack() {
    QFETCH(QByteArray, version);
    QFETCH(int, kind);
    QFETCH(QString, expected);

    const ExactString s(version);
    unsigned char out[aclogic::kVersionReportSize];
    std::memset(out, 0xEE, sizeof out); // every byte must be written
    aclogic::packVersionReport(s.data.get(), s.len, kind, out);
    QCOMPARE(hex(out, sizeof out), expected);
}

void tst_VersionPack::positionsRead_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<QVector<int>>("positions");

    QTest::newRow("kind 5") << 5 << 20 << QVector<int>{3, 4, 5, 6, 7, 8, 10};
    QTest::newRow("kind 6") << 6 << 20 << QVector<int>{7, 8, 10, 11, 13, 14, 16, 17};
    QTest::newRow("kind 9") << 9 << 20 << QVector<int>{0, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    QTest::newRow("other kind") << 7 << 20 << QVector<int>{};
    QTest::newRow("kind 5, six characters") << 5 << 6 << QVector<int>{3, 4, 5};
    QTest::newRow("kind 6, empty") << 6 << 0 << QVector<int>{};
}

// The digit function sees exactly the positions the kind names, and none past
// the end of the string.
void tst_VersionPack::positionsRead() {
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(QVector<int>, positions);

    QByteArray version;
    // With a length of at most 20 the bytes run from 0xA0 to 0xB3, so taking 0xA0 off again gives
    // the position.
    for (int i = 0; i < length; ++i)
        version.append(char(0xA0 + i)); // unique, and no digit
    const ExactString s(version);
    QVector<int> seen;
    unsigned char out[aclogic::kVersionReportSize];
    // The last argument replaces the digit function. Recording its calls shows reads that leave no
    // mark in the output, and since the vectors are compared in order, a position read twice or
    // out of turn fails as well.
    aclogic::packVersionReport(s.data.get(), s.len, kind, out, [&](unsigned char c) {
        seen << int(c) - 0xA0;
        return aclogic::versionDigit(c);
    });
    QCOMPARE(seen, positions);
}

QTEST_APPLESS_MAIN(tst_VersionPack)
#include "tst_version_pack.moc"
