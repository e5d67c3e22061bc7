/*
 * Compares a picture with its golden image pixel by pixel and returns the verdict with counts, a
 * readable message and a diff picture. A null image or unequal sizes end it early with only a
 * message set, so match stays false and diff null. Past those checks both images have the same
 * size, and one pair of coordinates serves all three pictures.
 */
#include "screens/image_compare.h"

#include <QColor>

#include <cstdlib>

namespace host {

ImageComparison compareImages(const QImage& actualIn, const QImage& expectedIn,
                              const ImageTolerance& t) {
    ImageComparison r;
    if (actualIn.isNull() || expectedIn.isNull()) {
        r.message = actualIn.isNull() ? QStringLiteral("no actual image")
                                      : QStringLiteral("no golden image");
        return r;
    }
    if (actualIn.size() != expectedIn.size()) {
        r.message = QStringLiteral("size %1x%2, golden %3x%4")
                        .arg(actualIn.width())
                        .arg(actualIn.height())
                        .arg(expectedIn.width())
                        .arg(expectedIn.height());
        return r;
    }
    // One common 32-bit format lets each row be read as QRgb values, whatever formats came in.
    const QImage a = actualIn.convertToFormat(QImage::Format_RGB32);
    const QImage e = expectedIn.convertToFormat(QImage::Format_RGB32);
    r.diff = QImage(e.size(), QImage::Format_RGB32);
    r.total = qint64(e.width()) * e.height();
    for (int y = 0; y < e.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pe = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        QRgb* pd = reinterpret_cast<QRgb*>(r.diff.scanLine(y));
        for (int x = 0; x < e.width(); ++x) {
            // The worst channel decides, not the sum: with a tolerance of 48, a red of 100 against
            // 148 passes and against 149 counts.
            const int d = qMax(std::abs(qRed(pa[x]) - qRed(pe[x])),
                               qMax(std::abs(qGreen(pa[x]) - qGreen(pe[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pe[x]))));
            if (d > t.channelTolerance) {
                ++r.differing;
                pd[x] = qRgb(255, 0, 0);
            } else {
                const int g = qGray(pe[x]) / 3;
                pd[x] = qRgb(g, g, g);
            }
        }
    }
    // At the default share, an 800x480 picture of 384000 pixels may have 960 differing ones; the
    // 961st fails it.
    r.match = r.share() <= t.maxShare;
    r.message = QStringLiteral("%1 of %2 pixels (%3 %) differ by more than %4, at most %5 % may")
                    .arg(r.differing)
                    .arg(r.total)
                    .arg(100.0 * r.share(), 0, 'f', 3)
                    .arg(t.channelTolerance)
                    .arg(100.0 * t.maxShare, 0, 'f', 3);
    return r;
}

} // namespace host
