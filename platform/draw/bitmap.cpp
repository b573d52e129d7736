/*
 * Converts between QImage and uncompressed bitmap bytes. encode() brings the picture to 32-bit
 * pixels, allocates the whole file at once, writes the headers and then the rows from the bottom
 * up, through a row writer chosen for the processor. decode() takes the geometry from readLayout()
 * and touches palette and rows only after that has found both inside the buffer, so the row
 * readers do no bounds checks of their own.
 */
#include "platform/draw/bitmap.h"

#include <QtEndian>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixels are stored as little-endian words");

namespace platform::bitmap {

namespace {

constexpr qsizetype fileHeaderSize = 14;
constexpr qsizetype infoHeaderSize = 40;
// What a resolution of "none" is written as by the usual writers: 72 dpi.
constexpr int unknownDotsPerMetre = 2834;

// Rows are padded to a multiple of four bytes. Five pixels of 24 bits are 120 bits, and (120 + 31)
// / 32 * 4 gives 16 bytes: 15 of colour and one of padding. The width is widened first so the
// product is not computed in int.
qsizetype rowBytes(int width, int bitsPerPixel) {
    return (static_cast<qsizetype>(width) * bitsPerPixel + 31) / 32 * 4;
}

void put16(char* at, std::uint16_t value) {
    qToLittleEndian(value, at);
}
void put32(char* at, std::uint32_t value) {
    qToLittleEndian(value, at);
}

std::uint32_t get32(const char* at) {
    return qFromLittleEndian<std::uint32_t>(at);
}
std::uint16_t get16(const char* at) {
    return qFromLittleEndian<std::uint16_t>(at);
}

int resolution(int dotsPerMetre) {
    return dotsPerMetre != 0 ? dotsPerMetre : unknownDotsPerMetre;
}

// Fills exactly the first 54 bytes of out. The pixels follow directly, since a 24-bit file written
// here has no palette.
void writeHeaders(char* out, const QImage& picture, qsizetype pixelBytes) {
    const qsizetype offset = fileHeaderSize + infoHeaderSize;
    out[0] = 'B';
    out[1] = 'M';
    put32(out + 2, static_cast<std::uint32_t>(offset + pixelBytes));
    put32(out + 6, 0);
    put32(out + 10, static_cast<std::uint32_t>(offset));
    char* info = out + fileHeaderSize;
    put32(info, infoHeaderSize);
    put32(info + 4, static_cast<std::uint32_t>(picture.width()));
    put32(info + 8, static_cast<std::uint32_t>(picture.height())); // positive: bottom-up
    put16(info + 12, 1);                                           // planes
    put16(info + 14, 24);                                          // bits per pixel
    put32(info + 16, 0);                                           // uncompressed
    put32(info + 20, static_cast<std::uint32_t>(pixelBytes));
    put32(info + 24, static_cast<std::uint32_t>(resolution(picture.dotsPerMeterX())));
    put32(info + 28, static_cast<std::uint32_t>(resolution(picture.dotsPerMeterY())));
    put32(info + 32, 0); // colours used
    put32(info + 36, 0); // colours important
}

// One row of 0xAARRGGBB pixels as blue, green, red bytes; the padding is written over
// afterwards. Four pixels at a time become three words, stored as they lie on this
// little-endian machine: a third of the stores of one byte at a time.
void writeRowPortable(char* out, const QRgb* pixels, int width) {
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const std::uint32_t p0 = pixels[x];
        const std::uint32_t p1 = pixels[x + 1];
        const std::uint32_t p2 = pixels[x + 2];
        const std::uint32_t p3 = pixels[x + 3];
        // With p0 = 0xFF112233 and p1 = 0xFF445566, w0 is 0x66112233, which lies in memory as 33
        // 22 11 66: all of p0, then the blue of p1. The next word goes on with the green and red
        // of p1, and each alpha byte is masked or shifted out.
        const std::uint32_t w0 = (p0 & 0xFFFFFFU) | (p1 << 24);
        const std::uint32_t w1 = ((p1 >> 8) & 0xFFFFU) | (p2 << 16);
        const std::uint32_t w2 = ((p2 >> 16) & 0xFFU) | (p3 << 8);
        // memcpy because out need not be aligned for a word: the first row starts 54 bytes into
        // the file.
        std::memcpy(out, &w0, 4);
        std::memcpy(out + 4, &w1, 4);
        std::memcpy(out + 8, &w2, 4);
        out += 12;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    for (; x < width; ++x) {
        const QRgb pixel = pixels[x];
        bytes[0] = static_cast<unsigned char>(pixel);
        bytes[1] = static_cast<unsigned char>(pixel >> 8);
        bytes[2] = static_cast<unsigned char>(pixel >> 16);
        bytes += 3;
    }
}

#if defined(__x86_64__)
// The same with one byte shuffle per four pixels, on processors that have it. Each step
// stores 16 bytes of which 12 count, so the last four pixels go the portable way.
__attribute__((target("ssse3"))) void writeRowShuffled(char* out, const QRgb* pixels, int width) {
    // Takes bytes 0 to 2 of each pixel and skips the fourth, its alpha. An index of -1 yields a
    // zero byte.
    const __m128i dropAlpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    // Eight pixels must remain, not four, so that the four surplus bytes land where later pixels
    // of the same row are still to be written. At width 8 one step runs and four pixels are left;
    // with a bound of four, the last store could run past the end of the buffer.
    for (; x + 8 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(four, dropAlpha));
        out += 12;
    }
    writeRowPortable(out, pixels + x, width - x);
}
#endif

using RowWriter = void (*)(char*, const QRgb*, int);

RowWriter rowWriter() {
#if defined(__x86_64__)
    // The shuffling version may be called only after this check, as a processor without the
    // instruction would fault on it.
    if (__builtin_cpu_supports("ssse3")) {
        return writeRowShuffled;
    }
#endif
    return writeRowPortable;
}

QImage opaque32(const QImage& picture) {
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return picture;
    // Premultiplied colours are divided by their alpha on the way to ARGB32, so a half-transparent
    // red is written as full red, not as a dark one. In both result formats blue, green and red
    // are the low three bytes, as the row writers expect.
    default:
        return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32);
    }
}

// What decode() needs to find the pixels. Offsets count from the start of the file, height is
// positive with the row order held in bottomUp, and paletteEntries stays 0 for 24 and 32 bits.
struct Layout {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    int bitsPerPixel = 0;
    qsizetype paletteOffset = 0;
    int paletteEntries = 0;
    qsizetype pixelOffset = 0;
    int dotsPerMetreX = 0;
    int dotsPerMetreY = 0;
};

constexpr int largestSide = 1 << 15;

std::optional<Layout> readLayout(QByteArrayView bytes) {
    if (bytes.size() < fileHeaderSize + infoHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const char* data = bytes.data();
    const char* info = data + fileHeaderSize;
    const std::uint32_t headerSize = get32(info);
    if (headerSize < infoHeaderSize || headerSize > static_cast<std::uint32_t>(bytes.size())) {
        return std::nullopt;
    }
    Layout layout;
    const auto width = static_cast<std::int32_t>(get32(info + 4));
    const auto height = static_cast<std::int32_t>(get32(info + 8));
    layout.bitsPerPixel = get16(info + 14);
    const std::uint32_t compression = get32(info + 16);
    const std::uint32_t coloursUsed = get32(info + 32);
    layout.dotsPerMetreX = static_cast<std::int32_t>(get32(info + 24));
    layout.dotsPerMetreY = static_cast<std::int32_t>(get32(info + 28));
    // Uncompressed only; 32-bit files may say "bit fields" for the plain blue-green-red order.
    const bool plain =
        compression == 0 || (compression == 3 && layout.bitsPerPixel == 32 &&
                             headerSize >= infoHeaderSize + 12 && get32(info + 40) == 0x00FF0000U &&
                             get32(info + 44) == 0x0000FF00U && get32(info + 48) == 0x000000FFU);
    if (!plain || get16(info + 12) != 1 || width <= 0 || width > largestSide || height == 0 ||
        height > largestSide || height < -largestSide ||
        (layout.bitsPerPixel != 8 && layout.bitsPerPixel != 24 && layout.bitsPerPixel != 32)) {
        return std::nullopt;
    }
    layout.width = width;
    layout.bottomUp = height > 0;
    // A negative height means the top row comes first: -600 becomes 600 rows with bottomUp false.
    // The range check above also keeps this negation from overflowing.
    layout.height = height > 0 ? height : -height;
    if (layout.bitsPerPixel == 8) {
        if (coloursUsed > 256) {
            return std::nullopt;
        }
        // A count of zero stands for the full 256 colours.
        layout.paletteEntries = coloursUsed == 0 ? 256 : static_cast<int>(coloursUsed);
        layout.paletteOffset = fileHeaderSize + headerSize;
        if (layout.paletteOffset + 4LL * layout.paletteEntries > bytes.size()) {
            return std::nullopt;
        }
    }
    layout.pixelOffset = get32(data + 10);
    const qsizetype pixelBytes = rowBytes(layout.width, layout.bitsPerPixel) * layout.height;
    // The pixel size is subtracted from the file size, so if it is the larger, the limit turns
    // negative and no offset passes. An 8-bit picture of 2 by 2 takes two rows of 4 bytes; in a
    // file of 1086 bytes its pixels may start at 1078 at the latest. Row padding counts, also that
    // of the last row.
    if (layout.pixelOffset < fileHeaderSize + headerSize ||
        layout.pixelOffset > bytes.size() - pixelBytes) {
        return std::nullopt;
    }
    return layout;
}

void readIndexedRow(QRgb* out, const unsigned char* in, int width, const QRgb* palette,
                    int entries) {
    for (int x = 0; x < width; ++x) {
        const int index = in[x];
        // An index past the palette is black, as the usual readers show it.
        out[x] = index < entries ? palette[index] : qRgb(0, 0, 0);
    }
}

// The file holds blue, green, red. With 32 bits the step of four passes over the fourth byte, and
// qRgb() makes each pixel opaque.
void readDirectRow(QRgb* out, const unsigned char* in, int width, int bytesPerPixel) {
    for (int x = 0; x < width; ++x) {
        out[x] = qRgb(in[2], in[1], in[0]);
        in += bytesPerPixel;
    }
}

} // namespace

QByteArray encode(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    const QImage picture = opaque32(source);
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype stride = rowBytes(width, 24);
    const qsizetype pixelBytes = stride * height;
    // Left uninitialised because headers, pixels and padding together write every byte.
    QByteArray bytes(fileHeaderSize + infoHeaderSize + pixelBytes, Qt::Uninitialized);
    char* out = bytes.data();
    writeHeaders(out, picture, pixelBytes);
    out += fileHeaderSize + infoHeaderSize;
    const qsizetype padding = stride - static_cast<qsizetype>(width) * 3;
    const RowWriter writeRow = rowWriter();
    for (int y = height - 1; y >= 0; --y) {
        writeRow(out, reinterpret_cast<const QRgb*>(picture.constScanLine(y)), width);
        // Without this the 0 to 3 padding bytes would hold stray memory, and equal pictures could
        // give different files.
        std::memset(out + stride - padding, 0, static_cast<std::size_t>(padding));
        out += stride;
    }
    return bytes;
}

std::optional<QImage> decode(QByteArrayView bytes) {
    const std::optional<Layout> layout = readLayout(bytes);
    if (!layout) {
        return std::nullopt;
    }
    QImage picture(layout->width, layout->height, QImage::Format_RGB32);
    // The image is null when its memory could not be allocated.
    if (picture.isNull()) {
        return std::nullopt;
    }
    // A resolution of zero or less is passed over, which leaves QImage's default.
    if (layout->dotsPerMetreX > 0) {
        picture.setDotsPerMeterX(layout->dotsPerMetreX);
    }
    if (layout->dotsPerMetreY > 0) {
        picture.setDotsPerMeterY(layout->dotsPerMetreY);
    }
    QRgb palette[256] = {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (int i = 0; i < layout->paletteEntries; ++i) {
        // Each entry is four bytes, blue, green, red and one that is ignored.
        const unsigned char* entry = data + layout->paletteOffset + std::ptrdiff_t{4} * i;
        palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    const qsizetype stride = rowBytes(layout->width, layout->bitsPerPixel);
    for (int row = 0; row < layout->height; ++row) {
        const unsigned char* in = data + layout->pixelOffset + row * stride;
        const int y = layout->bottomUp ? layout->height - 1 - row : row;
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        if (layout->bitsPerPixel == 8) {
            readIndexedRow(out, in, layout->width, palette, layout->paletteEntries);
        } else {
            readDirectRow(out, in, layout->width, layout->bitsPerPixel / 8);
        }
    }
    return picture;
}

} // namespace platform::bitmap
