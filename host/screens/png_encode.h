#ifndef HOST_PNG_ENCODE_H
#define HOST_PNG_ENCODE_H

// The PNG of a picture of the screens, encoded in memory for a whole-file
// write. One fixed row filter (none) at zlib's fastest level: the screens'
// flat colours and text need no filter, and trying all five on every row, as
// Qt's PNG writer lets libpng do, costs more than the deflating.

#include <QByteArray>
#include <QString>

class QImage;

namespace host {

// 8-bit RGB, or RGBA (not premultiplied) when the image has an alpha
// channel; the same pixels as the image. False with *why on a failure.
bool encodePng(const QImage& image, QByteArray* png, QString* why);

} // namespace host

#endif
