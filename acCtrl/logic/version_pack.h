#ifndef VERSION_PACK_H
#define VERSION_PACK_H

// The version report to the line tool: digits of a version string packed two
// to a byte, the first in the high nibble.

#include <cstddef>

namespace aclogic {

constexpr std::size_t kVersionReportSize = 32;

// Value of a decimal digit character; any other byte counts as 0.
unsigned char versionDigit(unsigned char c);

// Fills all 32 bytes of out: 0 everywhere, and for kinds 5, 6 and 9 the packed
// digits in bytes 1 to 5. Only the positions a kind names are read; a position
// at or past len counts as digit 0, so a short string never reads past its end.
// digit maps one character to its value (versionDigit, or a traced twin of it).
template <typename DigitFn>
void packVersionReport(const unsigned char* s, std::size_t len, int kind,
                       unsigned char out[kVersionReportSize], DigitFn digit);

void packVersionReport(const unsigned char* s, std::size_t len, int kind,
                       unsigned char out[kVersionReportSize]);

// --- implementation -------------------------------------------------------------

namespace detail {

// Digit positions of one report byte; -1 marks the absent high digit of
// kind 5's last byte.
struct PackedByte {
    int high;
    int low;
};

// Bytes 1 to 5 of kinds 5, 6 and 9 (null for any other kind); an entry with
// low -1 ends a kind early.
const PackedByte* versionLayout(int kind);

} // namespace detail

template <typename DigitFn>
void packVersionReport(const unsigned char* s, std::size_t len, int kind,
                       unsigned char out[kVersionReportSize], DigitFn digit) {
    for (std::size_t i = 0; i < kVersionReportSize; ++i)
        out[i] = 0;
    const detail::PackedByte* layout = detail::versionLayout(kind);
    if (layout == nullptr)
        return;
    auto at = [&](int pos) -> unsigned {
        if (pos < 0 || s == nullptr || static_cast<std::size_t>(pos) >= len)
            return 0;
        return static_cast<unsigned>(digit(s[pos])) & 0x0Fu;
    };
    for (int i = 0; i < 5 && layout[i].low >= 0; ++i)
        out[1 + i] = static_cast<unsigned char>((at(layout[i].high) << 4) + at(layout[i].low));
}

} // namespace aclogic

#endif
