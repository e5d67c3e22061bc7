#ifndef HOST_PNG_ENCODE_H
#define HOST_PNG_ENCODE_H

// The PNG of a picture of the screens, encoded in memory for a whole-file
// write, by libpng's simplified writer in its fast mode: no row filter and a
// low zlib level. The screens' flat colours and text need no filter; trying
// all five on every row, as Qt's PNG writer lets libpng do, costs more than
// the deflating, for larger files.

#include <QByteArray>
#include <QString>

class QImage;

namespace host {

// 8-bit RGB, or RGBA (not premultiplied) when the image has an alpha
// channel, marked sRGB; the same pixels as the image. False with *why (and
// *png empty) on a failure.
bool encodePng(const QImage& image, QByteArray* png, QString* why);

} // namespace host

#endif
