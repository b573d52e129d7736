#include "png_writer.h"

#include <png.h>

#include <csetjmp>

namespace platform::png {

namespace {

void append(png_structp writer, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(writer))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

void flush(png_structp /*writer*/) {}

// libpng reports a failure by jumping back to the setjmp below, so nothing between the two
// may own anything: the picture and the bytes live in the caller.
bool write(const QImage& picture, QByteArray& out) {
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    if (info == nullptr || setjmp(png_jmpbuf(writer)) != 0) {
        png_destroy_write_struct(&writer, &info);
        return false;
    }
    png_set_write_fn(writer, &out, append, flush);
    png_set_compression_level(writer, 1);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    const bool alpha = picture.format() == QImage::Format_ARGB32;
    png_set_IHDR(writer, info, static_cast<png_uint_32>(picture.width()),
                 static_cast<png_uint_32>(picture.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0) {
        png_set_pHYs(writer, info, static_cast<png_uint_32>(picture.dotsPerMeterX()),
                     static_cast<png_uint_32>(picture.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_write_info(writer, info);
    // 0xAARRGGBB words lie in memory as blue, green, red, alpha.
    png_set_bgr(writer);
    if (!alpha) {
        png_set_filler(writer, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < picture.height(); ++y) {
        png_write_row(writer, picture.constScanLine(y));
    }
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return true;
}

} // namespace

QByteArray encode(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    const QImage picture = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                           : QImage::Format_RGB32);
    QByteArray bytes;
    bytes.reserve(picture.width() * picture.height());
    if (!write(picture, bytes)) {
        return {};
    }
    return bytes;
}

} // namespace platform::png
