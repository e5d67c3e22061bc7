#include "hit_test.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace aclogic {

namespace {

// Rounding of the sub-triangle sums stays below 1e-14 of their size for the
// header's coordinates; 1e-9 leaves a wide margin and accepts nothing farther
// than about 1e-7 units from a zone.
constexpr double kRelativeTolerance = 1e-9;

struct Triangle {
    double ax, ay, bx, by, cx, cy;
    int zone;
};

// In test order: the first triangle that contains a point decides.
constexpr Triangle kDriverZones[] = {
    {200, 175, 200, 0, 0, 0, 0},
    {200, 175, 0, 0, 0, 175, 1},
    {200, 175, 0, 175, 0, 350, 2},
};

constexpr Triangle kPassengerZones[] = {
    {0, 175, 0, 0, 200, 0, 0},
    {0, 175, 200, 0, 200, 175, 3},
    {0, 175, 200, 175, 200, 350, 4},
};

template <int N> int firstZone(const Triangle (&zones)[N], double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    const Triangle* hit = std::find_if(std::begin(zones), std::end(zones), [&](const Triangle& t) {
        return inTriangle(x, y, t.ax, t.ay, t.bx, t.by, t.cx, t.cy);
    });
    return hit != std::end(zones) ? hit->zone : -1;
}

} // namespace

double triangleArea2(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double s = ((((x1 * y2 + x3 * y1) + x2 * y3) - x3 * y2) - x1 * y3) - x2 * y1;
    return s < 0 ? -s : s;
}

bool inTriangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                double cy) {
    const double s1 = triangleArea2(px, py, ax, ay, bx, by);
    const double s2 = triangleArea2(px, py, ax, ay, cx, cy);
    const double s3 = triangleArea2(px, py, bx, by, cx, cy);
    const double t = triangleArea2(ax, ay, bx, by, cx, cy);
    const double sum = (s1 + s2) + s3;
    // An infinite sum would otherwise pass the comparison (inf <= inf); NaN fails
    // it anyway, but is named here for the reader.
    if (!std::isfinite(sum) || !std::isfinite(t))
        return false;
    return std::fabs(sum - t) <= kRelativeTolerance * (sum + t);
}

int driverHeaderZone(double x, double y) {
    return firstZone(kDriverZones, x, y);
}

int passengerHeaderZone(double x, double y) {
    return firstZone(kPassengerZones, x, y);
}

int headerZone(double x, double y) {
    if (x < 200)
        return driverHeaderZone(x, y);
    return passengerHeaderZone(x - 200, y);
}

} // namespace aclogic
