#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>

// Windows bitmaps as this program reads and writes them: the built-in backgrounds (8 bits,
// palettised) and saved labels (24 bits), uncompressed, with a 40-byte information header or
// a longer one. Written here because the format is the program's own output and the general
// reader and writer cost several times more for these two layouts.
namespace platform::bitmap {

// The picture in 24 bits per pixel, rows bottom-up, with the picture's resolution (72 dpi when
// it has none): byte for byte what Qt's writer gives for an opaque 32-bit picture. Every
// picture is written in 24 bits; an alpha channel is dropped. Empty for a null picture.
QByteArray encode(const QImage& picture);

// The pixels of an uncompressed 8-, 24- or 32-bit bitmap, in QImage::Format_RGB32 with the
// file's resolution; nothing when the bytes are not such a bitmap or are cut short.
std::optional<QImage> decode(QByteArrayView bytes);

} // namespace platform::bitmap
