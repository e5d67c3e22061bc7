#ifndef HOST_TESTS_GOLDEN_COMPARE_H
#define HOST_TESTS_GOLDEN_COMPARE_H

// Tolerant comparison of a screenshot with its golden image: a pixel differs
// when one of its colour channels is off by more than `channelTolerance`; the
// images match while the share of differing pixels stays at or below
// `maxShare`. Small rendering noise (anti-aliasing, a glyph's edge) passes; a
// changed colour or a moved item does not.

#include <QImage>
#include <QString>

namespace golden {

struct Tolerance {
    int channelTolerance = 48; // of 255
    double maxShare = 0.0025;  // 0.25 % of the pixels
};

struct Result {
    bool match = false;
    qint64 differing = 0;
    qint64 total = 0;
    double share() const { return total > 0 ? double(differing) / double(total) : 1.0; }
    QString message;
    // The golden dimmed, with every differing pixel in red.
    QImage diff;
};

Result compare(const QImage& actual, const QImage& expected, const Tolerance& t = Tolerance());

} // namespace golden

#endif
