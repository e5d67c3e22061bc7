// The golden comparison itself: it must pass rendering noise and fail a changed
// colour or a moved item. Checked on a shipped golden image.

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include "screens/image_compare.h"

#include <functional>

using Change = std::function<void(QImage&)>;
// Lets QTest store the function in a QVariant, which addColumn and QFETCH need for a column type
// of its own.
Q_DECLARE_METATYPE(Change)

class tst_GoldenCompare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void compare_data();
    void compare();
    void diffMarksTheChange();
    void sizeMismatchFails();

private:
    // Loaded once in initTestCase and shared by the tests, which alter only copies of it.
    QImage m_golden;
};

namespace {

// The climate screen's driver temperature card, 180 x 90 at (10, 70).
const QRect kCard(10, 70, 180, 90);

void recolour(QImage& img) {
    QPainter p(&img);
    p.fillRect(kCard, QColor("#7a2b2b"));
}
// The card is copied out before painting starts, so the drawing never reads pixels it has just
// written. The old card's leftmost 12 columns stay visible, as nothing repaints them.
void move(QImage& img) {
    const QImage card = img.copy(kCard);
    QPainter p(&img);
    p.drawImage(kCard.topLeft() + QPoint(12, 0), card);
}
void noise(QImage& img) {
    // Every pixel off by a few levels, as a different anti-aliasing might be.
    QRandomGenerator rng(7);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // From -10 to 10, one shift for all three channels. The clamp below matters because
            // qRgb keeps only the low 8 bits: 250 + 10 would wrap to 4.
            const int d = int(rng.bounded(21)) - 10;
            img.setPixel(x, y,
                         qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255),
                              qBound(0, qBlue(c) + d, 255)));
        }
}
void specks(QImage& img) {
    // A few hundred pixels entirely wrong: a glyph edge here and there.
    QRandomGenerator rng(11);
    // Positions may repeat, so at most 300 of 384000 pixels change, under 0.08 %. The fixed seed
    // picks the same ones on each run.
    for (int i = 0; i < 300; ++i)
        img.setPixel(int(rng.bounded(img.width())), int(rng.bounded(img.height())),
                     qRgb(255, 255, 255));
}
} // namespace

void tst_GoldenCompare::initTestCase() {
    // RGB32 lets setPixel take a colour; in a palette image it would take an index.
    m_golden = QImage(QStringLiteral(GOLDEN_DIR "/tour/climate.png"))
                   .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!m_golden.isNull());
    // The card's rectangle and the cropped width in sizeMismatchFails are fixed numbers that rely
    // on this size.
    QCOMPARE(m_golden.size(), QSize(800, 480));
}

void tst_GoldenCompare::compare_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("match");
    QTest::newRow("unchanged") << Change([](QImage&) {}) << true;
    QTest::newRow("noise of 10 levels") << Change(noise) << true;
    QTest::newRow("300 wrong pixels") << Change(specks) << true;
    QTest::newRow("a card in another colour") << Change(recolour) << false;
    QTest::newRow("a card moved by 12 px") << Change(move) << false;
}

void tst_GoldenCompare::compare() {
    QFETCH(Change, change);
    QFETCH(bool, match);
    QImage actual = m_golden.copy();
    change(actual);
    const host::ImageComparison r = host::compareImages(actual, m_golden);
    QVERIFY2(r.match == match, qPrintable(r.message));
}

void tst_GoldenCompare::diffMarksTheChange() {
    QImage actual = m_golden.copy();
    recolour(actual);
    const host::ImageComparison r = host::compareImages(actual, m_golden);
    QVERIFY(!r.match);
    QCOMPARE(r.diff.size(), m_golden.size());
    QCOMPARE(r.diff.pixel(kCard.center()), qRgb(255, 0, 0));
    // The point (389, 259), well outside the card, must not be marked.
    QVERIFY(r.diff.pixel(kCard.bottomRight() + QPoint(200, 100)) != qRgb(255, 0, 0));
    // Half of the card's 16200 pixels, so 8100, leaves room for pixels already close to the new
    // colour.
    QVERIFY(r.differing > kCard.width() * kCard.height() / 2);
}

void tst_GoldenCompare::sizeMismatchFails() {
    // One column short of the golden.
    const host::ImageComparison r = host::compareImages(m_golden.copy(0, 0, 799, 480), m_golden);
    QVERIFY(!r.match);
    QVERIFY2(r.message.contains("799x480"), qPrintable(r.message));
}

QTEST_APPLESS_MAIN(tst_GoldenCompare)
#include "tst_golden_compare.moc"
