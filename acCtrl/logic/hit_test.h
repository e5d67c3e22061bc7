#ifndef HIT_TEST_H
#define HIT_TEST_H

// Touch zones of the climate header, the rectangle (0, 0) to (400, 350): five
// triangles fanning out from the centre (200, 175). Each half is tested in its
// own coordinates, the passenger half with x measured from its left edge.

namespace aclogic {

// Twice the area of the triangle, evaluated in exactly this order:
// |((((x1*y2 + x3*y1) + x2*y3) - x3*y2) - x1*y3) - x2*y1|.
double triangleArea2(double x1, double y1, double x2, double y2, double x3, double y3);

// True when P lies inside the triangle ABC or on its boundary: the three
// sub-triangles at P add up to ABC. The sums are compared with a tolerance
// relative to their size, so that the rounding of fractional coordinates never
// pushes a point inside or on an edge out; for integer coordinates every
// product and sum is exact and a point outside misses by at least 1, far more
// than the tolerance. Non-finite input, or sums that overflow, are outside.
bool inTriangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                double cy);

// 0, 1, 2, or -1; in driver-half coordinates. Shared edges go to the zone tested first.
int driverHeaderZone(double x, double y);
// 0, 3, 4, or -1; in passenger-half coordinates.
int passengerHeaderZone(double x, double y);
// 0 to 4, or -1; x below 200 goes to the driver half, anything else (x exactly
// 200 too) to the passenger half at x - 200.
int headerZone(double x, double y);

} // namespace aclogic

#endif
