#include "version_pack.h"

namespace aclogic {

unsigned char versionDigit(unsigned char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    return 0;
}

void packVersionReport(const unsigned char* s, std::size_t len, int kind,
                       unsigned char out[kVersionReportSize]) {
    packVersionReport(s, len, kind, out, versionDigit);
}

namespace detail {

namespace {
// Kind 5: P(3,4) P(5,6) P(7,8) and the single digit 10.
constexpr PackedByte kKind5[5] = {{3, 4}, {5, 6}, {7, 8}, {-1, 10}, {-1, -1}};
// Kind 6: P(7,8) P(10,11) P(13,14) P(16,17).
constexpr PackedByte kKind6[5] = {{7, 8}, {10, 11}, {13, 14}, {16, 17}, {-1, -1}};
// Kind 9: P(0,2) P(3,4) P(6,7) P(8,9) P(10,11).
constexpr PackedByte kKind9[5] = {{0, 2}, {3, 4}, {6, 7}, {8, 9}, {10, 11}};
} // namespace

const PackedByte* versionLayout(int kind) {
    switch (kind) {
    case 5:
        return kKind5;
    case 6:
        return kKind6;
    case 9:
        return kKind9;
    default:
        return nullptr;
    }
}

} // namespace detail

} // namespace aclogic
