// Touch zones of the climate header: the triangle test, the order of the zone
// tests, the split at x = 200, fractional and non-finite points.

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

#include "plugin_fixture.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Zone {
    double ax, ay, bx, by, cx, cy; // header coordinates
    int zone;
};

// The five zones in header coordinates.
const Zone kZones[] = {
    {0, 0, 400, 0, 200, 175, 0},       {0, 0, 0, 175, 200, 175, 1},
    {0, 175, 200, 175, 0, 350, 2},     {400, 0, 400, 175, 200, 175, 3},
    {200, 175, 400, 175, 400, 350, 4},
};

} // namespace

class tst_HeaderTouch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void area_data();
    void area();
    void zones_data();
    void zones();
    void fromQml();
    void randomPointsInsideZones();
    void randomPointsOnZoneEdges();

private:
    int check(const QByteArray& method, double x, double y);

    QQmlEngine m_engine;
    CACCtrl* m_ctrl = nullptr;
};

void tst_HeaderTouch::initTestCase() {
    sim::reset();
    m_ctrl = fixture::startPlugin(m_engine);
    QVERIFY(m_ctrl != nullptr);
}

int tst_HeaderTouch::check(const QByteArray& method, double x, double y) {
    int zone = -100;
    if (!QMetaObject::invokeMethod(m_ctrl, method.constData(), Q_RETURN_ARG(int, zone),
                                   Q_ARG(double, x), Q_ARG(double, y)))
        qWarning("cannot invoke %s", method.constData());
    return zone;
}

void tst_HeaderTouch::area_data() {
    QTest::addColumn<QVector<double>>("corners");
    QTest::addColumn<double>("expected");

    QTest::newRow("top zone") << QVector<double>{0, 0, 400, 0, 200, 175} << 70000.0;
    QTest::newRow("other turn, same size") << QVector<double>{0, 0, 200, 175, 400, 0} << 70000.0;
    QTest::newRow("small") << QVector<double>{1, 2, 3, 4, 5, 7} << 2.0;
    QTest::newRow("collinear") << QVector<double>{0, 0, 100, 87.5, 200, 175} << 0.0;
    QTest::newRow("one point") << QVector<double>{5, 5, 5, 5, 5, 5} << 0.0;
    // Evaluated left to right as written, the 1 is absorbed by 1e16 and comes
    // back as 1.5; the exact value is 2.5 and a regrouped sum gives 0.
    QTest::newRow("order of evaluation") << QVector<double>{3, 0.5, 3, 1, -2, 1e16} << 1.5;
}

void tst_HeaderTouch::area() {
    QFETCH(QVector<double>, corners);
    QFETCH(double, expected);
    const double a =
        m_ctrl->area(corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]);
    QCOMPARE(a, expected);
    QVERIFY(!std::signbit(a));
}

void tst_HeaderTouch::zones_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("zone");

    const QByteArray header("headerTouchCheck");
    const QByteArray driver("driverHeaderTouchCheck");
    const QByteArray passenger("passengerheaderTouchCheck");

    // Inside each zone.
    QTest::newRow("zone 0") << header << 100.0 << 20.0 << 0;
    QTest::newRow("zone 1") << header << 20.0 << 100.0 << 1;
    QTest::newRow("zone 2") << header << 20.0 << 250.0 << 2;
    QTest::newRow("zone 3") << header << 380.0 << 100.0 << 3;
    QTest::newRow("zone 4") << header << 380.0 << 250.0 << 4;
    QTest::newRow("zone 0, passenger side") << header << 300.0 << 20.0 << 0;
    // In no zone.
    QTest::newRow("bottom triangle") << header << 200.0 << 300.0 << -1;
    QTest::newRow("right of the header") << header << 450.0 << 10.0 << -1;
    QTest::newRow("left of the header") << header << -5.0 << 10.0 << -1;
    QTest::newRow("above the header") << header << 100.0 << -1.0 << -1;
    QTest::newRow("below the header") << header << 20.0 << 351.0 << -1;
    QTest::newRow("just left") << header << -0.001 << 100.0 << -1;
    QTest::newRow("just right") << header << 400.001 << 100.0 << -1;
    QTest::newRow("just below zone 2") << header << 100.0 << 262.6 << -1;
    QTest::newRow("just below zone 4") << header << 300.0 << 262.6 << -1;
    // Corners.
    QTest::newRow("common corner") << header << 200.0 << 175.0 << 0;
    QTest::newRow("corner 0,0") << header << 0.0 << 0.0 << 0;
    QTest::newRow("corner 400,0") << header << 400.0 << 0.0 << 0;
    QTest::newRow("corner 0,175") << header << 0.0 << 175.0 << 1;
    QTest::newRow("corner 400,175") << header << 400.0 << 175.0 << 3;
    QTest::newRow("corner 0,350") << header << 0.0 << 350.0 << 2;
    QTest::newRow("corner 400,350") << header << 400.0 << 350.0 << 4;
    QTest::newRow("bottom middle") << header << 200.0 << 350.0 << -1;
    // Shared edges go to the zone tested first.
    QTest::newRow("edge 0/1") << header << 100.0 << 87.5 << 0;
    QTest::newRow("edge 1/2") << header << 100.0 << 175.0 << 1;
    QTest::newRow("edge 0/3") << header << 300.0 << 87.5 << 0;
    QTest::newRow("edge 3/4") << header << 300.0 << 175.0 << 3;
    // Outer edges belong to their zone.
    QTest::newRow("top edge") << header << 150.0 << 0.0 << 0;
    QTest::newRow("left edge, zone 1") << header << 0.0 << 100.0 << 1;
    QTest::newRow("left edge, zone 2") << header << 0.0 << 260.0 << 2;
    QTest::newRow("right edge, zone 3") << header << 400.0 << 100.0 << 3;
    QTest::newRow("right edge, zone 4") << header << 400.0 << 260.0 << 4;
    QTest::newRow("edge 2/bottom") << header << 100.0 << 262.5 << 2;
    QTest::newRow("edge 4/bottom") << header << 300.0 << 262.5 << 4;
    // x exactly 200 is the passenger half at x = 0.
    QTest::newRow("x 200, upper middle") << header << 200.0 << 100.0 << 0;
    QTest::newRow("x 200, top") << header << 200.0 << 0.0 << 0;
    QTest::newRow("x 200, lower middle") << header << 200.0 << 200.0 << -1;
    QTest::newRow("x just below 200") << header << 199.999 << 100.0 << 0;
    // Fractional points inside, and on edges where the coordinates cannot be
    // held exactly.
    QTest::newRow("fractional zone 4") << header << 357.4 << 278.9 << 4;
    QTest::newRow("fractional zone 1") << header << 12.34 << 56.78 << 1;
    QTest::newRow("fractional zone 0") << header << 123.45 << 10.01 << 0;
    QTest::newRow("fractional zone 2") << header << 10.1 << 300.3 << 2;
    QTest::newRow("fractional zone 3") << header << 333.3 << 111.1 << 3;
    QTest::newRow("third of edge 0/1") << header << 200.0 / 3 << 175.0 / 3 << 0;
    QTest::newRow("third of edge 2/bottom") << header << 200.0 / 3 << 350 - 175.0 / 3 << 2;
    QTest::newRow("third of edge 0/3") << header << 200 + 200.0 / 3 << 175 - 175.0 / 3 << 0;
    QTest::newRow("third of edge 4/bottom") << header << 200 + 200.0 / 3 << 175 + 175.0 / 3 << 4;
    // Not a number, infinite, or so large that the products overflow.
    QTest::newRow("x NaN") << header << kNaN << 10.0 << -1;
    QTest::newRow("y NaN") << header << 10.0 << kNaN << -1;
    QTest::newRow("x +inf") << header << kInf << 10.0 << -1;
    QTest::newRow("x -inf") << header << -kInf << 10.0 << -1;
    QTest::newRow("y +inf") << header << 10.0 << kInf << -1;
    QTest::newRow("y -inf") << header << 300.0 << -kInf << -1;
    QTest::newRow("huge") << header << 1e308 << 1e308 << -1;
    QTest::newRow("huge negative") << header << -1e308 << 1e200 << -1;

    // The half tests on their own: no clipping and no shift.
    QTest::newRow("driver zone 0") << driver << 100.0 << 20.0 << 0;
    QTest::newRow("driver zone 1") << driver << 20.0 << 100.0 << 1;
    QTest::newRow("driver zone 2") << driver << 20.0 << 250.0 << 2;
    QTest::newRow("driver centre") << driver << 200.0 << 175.0 << 0;
    QTest::newRow("driver bottom") << driver << 200.0 << 300.0 << -1;
    QTest::newRow("driver beyond its half") << driver << 300.0 << 10.0 << -1;
    QTest::newRow("driver NaN") << driver << kNaN << kNaN << -1;
    QTest::newRow("passenger zone 0 at x 0") << passenger << 0.0 << 100.0 << 0;
    QTest::newRow("passenger zone 3") << passenger << 180.0 << 100.0 << 3;
    QTest::newRow("passenger zone 4") << passenger << 180.0 << 250.0 << 4;
    QTest::newRow("passenger centre") << passenger << 0.0 << 175.0 << 0;
    QTest::newRow("passenger bottom") << passenger << 0.0 << 300.0 << -1;
    QTest::newRow("passenger in header x") << passenger << 380.0 << 100.0 << -1;
    QTest::newRow("passenger left of its half") << passenger << -5.0 << 10.0 << -1;
    QTest::newRow("passenger -inf") << passenger << -kInf << 10.0 << -1;
}

void tst_HeaderTouch::zones() {
    QFETCH(QByteArray, method);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, zone);
    QCOMPARE(check(method, x, y), zone);
}

void tst_HeaderTouch::fromQml() {
    // QML hands its numbers over as they are, fractions included.
    QQmlExpression e(m_engine.rootContext(), nullptr,
                     "[acCtrl.headerTouchCheck(357.4, 278.9), acCtrl.headerTouchCheck(200, 100),"
                     " acCtrl.driverHeaderTouchCheck(300, 10), acCtrl.headerTouchCheck(NaN, 1)]");
    const QVariant v = e.evaluate();
    QVERIFY2(!e.hasError(), qPrintable(e.error().toString()));
    QCOMPARE(v.toList(), QVariantList({4, 0, -1, -1}));
}

// Points strictly inside a zone, at fractional coordinates, are found in it;
// the seed is fixed and printed so a failure can be replayed.
void tst_HeaderTouch::randomPointsInsideZones() {
    const quint32 seed = 20240517;
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    for (const Zone& z : kZones) {
        for (int i = 0; i < 2000; ++i) {
            // Uniform barycentric weights, then squeezed away from the edges.
            double u = rng.generateDouble();
            double v = rng.generateDouble();
            if (u + v > 1) {
                u = 1 - u;
                v = 1 - v;
            }
            const double m = 0.001;
            const double a = m + (1 - 3 * m) * u;
            const double b = m + (1 - 3 * m) * v;
            const double c = m + (1 - 3 * m) * (1 - u - v);
            const double x = a * z.ax + b * z.bx + c * z.cx;
            const double y = a * z.ay + b * z.by + c * z.cy;
            const int got = check("headerTouchCheck", x, y);
            QVERIFY2(got == z.zone, qPrintable(QString("(%1, %2) gave %3, expected %4")
                                                   .arg(x, 0, 'g', 17)
                                                   .arg(y, 0, 'g', 17)
                                                   .arg(got)
                                                   .arg(z.zone)));
        }
    }
}

// Points on the edges of a zone belong to it, or on a shared edge to the zone
// tested first, whatever the rounding of their coordinates.
void tst_HeaderTouch::randomPointsOnZoneEdges() {
    struct Edge {
        double x0, y0, x1, y1;
        int zone;
    };
    const Edge edges[] = {
        {0, 0, 400, 0, 0},       // top
        {0, 0, 0, 175, 1},       // left, upper
        {0, 175, 0, 350, 2},     // left, lower
        {0, 350, 200, 175, 2},   // towards the bottom triangle
        {400, 0, 400, 175, 3},   // right, upper
        {400, 175, 400, 350, 4}, // right, lower
        {200, 175, 400, 350, 4}, // towards the bottom triangle
        {0, 0, 200, 175, 0},     // shared 0/1: the earlier zone
        {400, 0, 200, 175, 0},   // shared 0/3
    };
    const quint32 seed = 99;
    qInfo("seed %u", seed);
    QRandomGenerator rng(seed);
    for (const Edge& e : edges) {
        for (int i = 0; i < 2000; ++i) {
            // Clear of the corners, which other zones share (the table has them).
            const double s = 0.001 + 0.998 * rng.generateDouble();
            const double x = e.x0 + s * (e.x1 - e.x0);
            const double y = e.y0 + s * (e.y1 - e.y0);
            const int got = check("headerTouchCheck", x, y);
            QVERIFY2(got == e.zone, qPrintable(QString("(%1, %2) gave %3, expected %4")
                                                   .arg(x, 0, 'g', 17)
                                                   .arg(y, 0, 'g', 17)
                                                   .arg(got)
                                                   .arg(e.zone)));
        }
    }
}

QTEST_MAIN(tst_HeaderTouch)
#include "tst_header_touch.moc"
