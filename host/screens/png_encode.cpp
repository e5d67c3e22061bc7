#include "screens/png_encode.h"

#include <QByteArray>
#include <QImage>

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace host {

namespace {

struct Sink {
    QByteArray* bytes;
    char error[128] = {}; // a copy: libpng may build its text on a stack it leaves
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<Sink*>(png_get_io_ptr(png))
        ->bytes->append(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

void flushNothing(png_structp) {}

// libpng reports an error by longjmp back to encodeRows; its text is kept first.
void keepError(png_structp png, png_const_charp message) {
    qstrncpy(static_cast<Sink*>(png_get_error_ptr(png))->error, message, sizeof(Sink::error));
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Only plain locals here: a longjmp out of libpng skips no destructor.
bool encodeRows(png_structp png, png_infop info, const QImage& image, int colourType) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    return true;
}

} // namespace

bool encodePng(const QImage& image, QByteArray* png, QString* why) {
    if (image.isNull()) {
        *why = QStringLiteral("PNG encoding failed: no picture");
        return false;
    }
    // Byte-ordered formats, the PNG's own on every machine.
    const bool alpha = image.hasAlphaChannel();
    const QImage rows =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    png->clear();
    Sink sink{png};
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, keepError, ignoreWarning);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(writer, &sink, writeBytes, flushNothing);
        ok = encodeRows(writer, info, rows, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB);
    }
    png_destroy_write_struct(&writer, &info);
    if (!ok) {
        *why = QStringLiteral("PNG encoding failed: %1")
                   .arg(QString::fromLatin1(sink.error[0] != 0 ? sink.error : "out of memory"));
        png->clear();
    }
    return ok;
}

} // namespace host
