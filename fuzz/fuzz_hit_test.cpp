// The header hit tests on any pair of doubles, NaN, infinities, denormals and
// huge values included, against a model of the zones written out here on its
// own: the same triangles, but tested by the side of each edge the point lies
// on and by its distance to the triangle, not by areas. A point inside a zone
// or on its edge is found in the first such zone of the test order (or in an
// earlier zone it lies within a hair of, since the hit test absorbs rounding);
// a point farther than that from every zone is in none. Besides, the header
// test is the half tests put together, and for integer points (exact in double
// precision) the passenger half is the mirror image of the driver half.
//
// Input: x and y as raw IEEE-754 doubles (8 bytes each, little-endian).

#include "fuzz_support.h"

#include "logic/hit_test.h"

#include <algorithm>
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

struct Triangle {
    double ax, ay, bx, by, cx, cy;
    int zone;
};

// In test order; driver-half and passenger-half coordinates.
const Triangle kDriver[3] = {
    {200, 175, 200, 0, 0, 0, 0}, {200, 175, 0, 0, 0, 175, 1}, {200, 175, 0, 175, 0, 350, 2}};
const Triangle kPassenger[3] = {
    {0, 175, 0, 0, 200, 0, 0}, {0, 175, 200, 0, 200, 175, 3}, {0, 175, 200, 175, 200, 350, 4}};

// Farther than this from a zone is clearly outside it; the hit test's own
// tolerance stays below 1e-7 units for the header's triangles.
const double kHair = 1e-6;

// Which side of the edge A-B the point lies on (> 0 left, < 0 right).
long double side(double ax, double ay, double bx, double by, double px, double py) {
    return (static_cast<long double>(bx) - ax) * (static_cast<long double>(py) - ay) -
           (static_cast<long double>(by) - ay) * (static_cast<long double>(px) - ax);
}

bool inside(const Triangle& t, double x, double y) {
    const long double s1 = side(t.ax, t.ay, t.bx, t.by, x, y);
    const long double s2 = side(t.bx, t.by, t.cx, t.cy, x, y);
    const long double s3 = side(t.cx, t.cy, t.ax, t.ay, x, y);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

double segmentDistance(double ax, double ay, double bx, double by, double x, double y) {
    const double dx = bx - ax, dy = by - ay;
    double u = ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy);
    u = std::max(0.0, std::min(1.0, u));
    return std::hypot(x - (ax + u * dx), y - (ay + u * dy));
}

bool near(const Triangle& t, double x, double y) {
    if (inside(t, x, y))
        return true;
    const double d = std::min({segmentDistance(t.ax, t.ay, t.bx, t.by, x, y),
                               segmentDistance(t.bx, t.by, t.cx, t.cy, x, y),
                               segmentDistance(t.cx, t.cy, t.ax, t.ay, x, y)});
    return d <= kHair;
}

// The half's result for (x, y) as the model allows it.
void checkHalf(const Triangle (&zones)[3], double x, double y, int got) {
    int firstInside = -1; // index in test order
    for (int i = 2; i >= 0; --i)
        if (inside(zones[i], x, y))
            firstInside = i;
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (zones[i].zone == got)
            index = i;
    if (got == -1) {
        FUZZ_CHECK(firstInside == -1);
        return;
    }
    FUZZ_CHECK(index >= 0 && near(zones[index], x, y));
    if (firstInside >= 0)
        FUZZ_CHECK(index <= firstInside);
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
    checkHalf(kDriver, x, y, driver);
    checkHalf(kPassenger, x, y, passenger);
    if (x < 200)
        checkHalf(kDriver, x, y, header);
    else
        checkHalf(kPassenger, x - 200, y, header);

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
