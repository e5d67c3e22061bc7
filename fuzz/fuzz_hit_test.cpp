// The header hit tests on any pair of doubles, NaN, infinities, denormals and
// huge values included: every result is a zone of its half or -1, non-finite
// points are in no zone, the header test is the half tests put together, and
// for integer points (exact in double precision) the passenger half is the
// mirror image of the driver half.
//
// Input: x and y as raw IEEE-754 doubles (8 bytes each, little-endian).

#include "fuzz_support.h"

#include "logic/hit_test.h"

#include <cmath>
#include <cstring>

namespace {

double doubleAt(const uint8_t* data, size_t size, size_t at) {
    uint8_t raw[8] = {};
    for (size_t i = 0; i < 8; ++i)
        if (at + i < size)
            raw[i] = data[at + i];
    double v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

bool oneOf(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (v == s)
            return true;
    return false;
}

int mirrored(int driverZone) {
    switch (driverZone) {
    case 1:
        return 3;
    case 2:
        return 4;
    default:
        return driverZone; // 0 and -1
    }
}

bool isSmallInteger(double v) {
    return std::isfinite(v) && std::fabs(v) < 1048576.0 && v == std::floor(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const double x = doubleAt(data, size, 0);
    const double y = doubleAt(data, size, 8);

    const int driver = aclogic::driverHeaderZone(x, y);
    const int passenger = aclogic::passengerHeaderZone(x, y);
    const int header = aclogic::headerZone(x, y);
    FUZZ_CHECK(oneOf(driver, {-1, 0, 1, 2}));
    FUZZ_CHECK(oneOf(passenger, {-1, 0, 3, 4}));
    FUZZ_CHECK(oneOf(header, {-1, 0, 1, 2, 3, 4}));

    if (!std::isfinite(x) || !std::isfinite(y))
        FUZZ_CHECK(driver == -1 && passenger == -1 && header == -1);
    if (x < 200)
        FUZZ_CHECK(header == driver);
    else if (std::isfinite(x))
        FUZZ_CHECK(header == aclogic::passengerHeaderZone(x - 200, y));

    // Clearly outside the half's rectangle nothing is hit (the membership test
    // absorbs rounding, so a point a hair outside an edge may count as on it).
    const double m = 1e-3;
    if (std::isfinite(x) && std::isfinite(y) && (x < -m || x > 200 + m || y < -m || y > 350 + m))
        FUZZ_CHECK(driver == -1 && passenger == -1);

    if (isSmallInteger(x) && isSmallInteger(y))
        FUZZ_CHECK(aclogic::passengerHeaderZone(200 - x, y) == mirrored(driver));

    const double a = aclogic::triangleArea2(x, y, 0, 0, 400, 350);
    FUZZ_CHECK(std::isnan(a) || a >= 0);
    return 0;
}
