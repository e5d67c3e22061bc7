#ifndef HOST_IMAGE_COMPARE_H
#define HOST_IMAGE_COMPARE_H

// Tolerant comparison of a picture of the screens with its golden image: a
// pixel differs when one of its colour channels is off by more than
// `channelTolerance`; the images match while the share of differing pixels
// stays at or below `maxShare`. Small rendering noise (anti-aliasing, a glyph's edge) passes; a
// changed colour or a moved item does not.

#include <QImage>
#include <QString>

namespace host {

struct ImageTolerance {
    int channelTolerance = 48; // of 255
    double maxShare = 0.0025;  // 0.25 % of the pixels
};

struct ImageComparison {
    bool match = false;
    qint64 differing = 0;
    qint64 total = 0;
    double share() const { return total > 0 ? double(differing) / double(total) : 1.0; }
    QString message;
    // The golden dimmed, with every differing pixel in red.
    QImage diff;
};

ImageComparison compareImages(const QImage& actual, const QImage& expected,
                              const ImageTolerance& t = ImageTolerance());

} // namespace host

#endif
