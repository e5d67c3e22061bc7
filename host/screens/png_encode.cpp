#include "screens/png_encode.h"

#include <QImage>

#include <png.h>

#include <limits>

namespace host {

bool encodePng(const QImage& image, QByteArray* png, QString* why) {
    png->clear();
    if (image.isNull()) {
        *why = QStringLiteral("PNG encoding failed: no picture");
        return false;
    }
    // Byte-ordered rows, the PNG's own order on every machine.
    const bool alpha = image.hasAlphaChannel();
    const QImage rows =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    png_image description{};
    description.version = PNG_IMAGE_VERSION;
    description.width = static_cast<png_uint_32>(rows.width());
    description.height = static_cast<png_uint_32>(rows.height());
    description.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // libpng's fast writing: no row filter, a low zlib level.
    description.flags = PNG_IMAGE_FLAG_FAST;
    // Written once into room for the largest such file, then cut to its size.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(description);
    if (size > static_cast<png_alloc_size_t>(std::numeric_limits<int>::max())) {
        *why = QStringLiteral("PNG encoding failed: the picture is too large");
        return false;
    }
    png->resize(static_cast<int>(size));
    if (png_image_write_to_memory(&description, png->data(), &size, 0, rows.constBits(),
                                  static_cast<png_int_32>(rows.bytesPerLine()), nullptr) == 0) {
        *why =
            QStringLiteral("PNG encoding failed: %1").arg(QString::fromLatin1(description.message));
        png_image_free(&description);
        png->clear();
        return false;
    }
    png->resize(static_cast<int>(size));
    return true;
}

} // namespace host
