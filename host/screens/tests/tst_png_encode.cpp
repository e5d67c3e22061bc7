// The screenshots' PNG encoder: the same pixels as Qt's own PNG writer gives
// for every kind of picture, RGB or RGBA as Qt chooses, every row unfiltered,
// and a clear failure on no picture.

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include <zlib.h>

#include "screens/png_encode.h"

namespace {

// A picture like the screens': flat fills, soft edges and text.
QImage screenLike(QImage::Format format, QSize size) {
    // Painted in one format and converted only at the end, so the requested format decides just
    // what the conversion drops: RGB32 loses the alpha, Grayscale8 the colour too.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing a QSize rounds, so 160x96 gives an 80x48 fill and 33x17 gives 17x9.
    p.fillRect(QRect(QPoint(0, 0), size / 2), QColor(0x12, 0x1a, 0x23));
    p.setBrush(QColor(0x3d, 0xa5, 0xd9, 180));
    p.drawRoundedRect(QRectF(1.5, 1.5, size.width() - 3.0, size.height() - 3.0), 8, 8);
    p.setPen(QColor(0xe8, 0x4d, 0x3d, 220));
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("22.0° PDC"));
    p.end();
    return image.convertToFormat(format);
}

QImage decoded(const QByteArray& png) {
    QImage image;
    // Bytes that are no PNG leave the image null, which the caller has to check before comparing
    // pixels.
    image.loadFromData(png, "PNG");
    return image;
}

QByteArray qtPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// The filter byte of every row, from the inflated IDAT chunks.
QByteArray rowFilters(const QByteArray& png, int width, int bytesPerPixel, int height) {
    QByteArray idat;
    // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data and
    // 4 of CRC, hence the 12 added to the length to reach the next one.
    for (int at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // One zlib stream may be split over several IDAT chunks, so their data is joined before it
        // is inflated.
        if (png.mid(at + 4, 4) == "IDAT")
            idat += png.mid(at + 8, static_cast<int>(length));
        at += 12 + static_cast<int>(length);
    }
    // Each row is one filter byte and then its pixels: 160 RGB pixels make 1 + 480 = 481 bytes.
    const int stride = 1 + width * bytesPerPixel;
    QByteArray raw(stride * height, '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    // The inflated size must match exactly, so a picture written with another number of bytes per
    // pixel fails here. The text returned then can't equal the zero bytes expected.
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(idat.constData()),
                   static_cast<uLong>(idat.size())) != Z_OK ||
        size != static_cast<uLongf>(raw.size()))
        return QByteArray("not inflated");
    QByteArray filters;
    for (int y = 0; y < height; ++y)
        filters += raw.at(y * stride);
    return filters;
}

} // namespace

class tst_PngEncode : public QObject {
    Q_OBJECT
private slots:
    void samePixelsAsQt_data();
    void samePixelsAsQt();
    void noPicture();
};

void tst_PngEncode::samePixelsAsQt_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("window (RGB32)") << screenLike(QImage::Format_RGB32, {160, 96}) << false;
    QTest::newRow("premultiplied alpha")
        << screenLike(QImage::Format_ARGB32_Premultiplied, {160, 96}) << true;
    QTest::newRow("straight alpha") << screenLike(QImage::Format_ARGB32, {160, 96}) << true;
    QTest::newRow("byte-ordered RGBA") << screenLike(QImage::Format_RGBA8888, {33, 17}) << true;
    // Grey is expected as RGB: without alpha, the row filters are read at 3 bytes per pixel.
    QTest::newRow("grey") << screenLike(QImage::Format_Grayscale8, {31, 9}) << false;
    QTest::newRow("odd width, one row") << screenLike(QImage::Format_RGB888, {3, 1}) << false;
    QTest::newRow("one pixel") << screenLike(QImage::Format_RGB32, {1, 1}) << false;
}

void tst_PngEncode::samePixelsAsQt() {
    QFETCH(QImage, image);
    QFETCH(bool, alpha);
    QByteArray png;
    QString why;
    QVERIFY2(host::encodePng(image, &png, &why), qPrintable(why));
    const QImage ours = decoded(png);
    const QImage qt = decoded(qtPng(image));
    QVERIFY(!ours.isNull() && !qt.isNull());
    QCOMPARE(ours.size(), image.size());
    QCOMPARE(ours.hasAlphaChannel(), alpha);
    QCOMPARE(ours.hasAlphaChannel(), qt.hasAlphaChannel());
    // Both pictures are brought to one format, so that a different choice by the decoder doesn't
    // count as a difference.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = qt.convertToFormat(QImage::Format_ARGB32);
    // Compared by hand to name the first differing pixel, with both values as eight hex digits,
    // alpha first.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3, Qt's writer gives %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))));
    // Filter type 0 means unfiltered, so a picture of 96 rows must give 96 zero bytes.
    QCOMPARE(rowFilters(png, image.width(), alpha ? 4 : 3, image.height()),
             QByteArray(image.height(), '\0'));
}

void tst_PngEncode::noPicture() {
    QByteArray png("old");
    QString why;
    QVERIFY(!host::encodePng(QImage(), &png, &why));
    QVERIFY2(why.startsWith(QStringLiteral("PNG encoding failed")), qPrintable(why));
}

QTEST_MAIN(tst_PngEncode)
#include "tst_png_encode.moc"
