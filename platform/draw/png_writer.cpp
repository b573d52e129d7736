#include "platform/draw/png_writer.h"

#include "platform/draw/png_deflate.h"

#include <QtEndian>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::png {

namespace {

// The rows and their stream, kept for the next label on the same thread.
struct Scratch {
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> packed;
};

Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
}

void appendWord(QByteArray& out, std::uint32_t word) {
    const std::uint32_t big = qToBigEndian(word);
    out.append(reinterpret_cast<const char*>(&big), sizeof big);
}

// A chunk: length, type, data, and the CRC of type and data.
void appendChunk(QByteArray& out, const char (&type)[5], const std::uint8_t* data,
                 std::size_t size) {
    appendWord(out, static_cast<std::uint32_t>(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    if (size > 0) {
        out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    appendWord(out, crc32(out.constData() + start, static_cast<std::size_t>(4 + size)));
}

void put(std::uint8_t* at, std::uint32_t word) {
    const std::uint32_t big = qToBigEndian(word);
    std::memcpy(at, &big, sizeof big);
}

// The pixels of one row in PNG's channel order: red, green, blue and, with alpha, alpha.
void packRowPortable(std::uint8_t* out, const QRgb* pixels, int width, bool alpha) {
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = pixels[x];
        out[0] = static_cast<std::uint8_t>(qRed(pixel));
        out[1] = static_cast<std::uint8_t>(qGreen(pixel));
        out[2] = static_cast<std::uint8_t>(qBlue(pixel));
        if (alpha) {
            out[3] = static_cast<std::uint8_t>(qAlpha(pixel));
            ++out;
        }
        out += 3;
    }
}

#if defined(__x86_64__)
// The same with one byte shuffle per four pixels, on processors that have it. Each step
// stores 16 bytes, so the last pixels go the portable way.
__attribute__((target("ssse3"))) void packRowShuffled(std::uint8_t* out, const QRgb* pixels,
                                                      int width, bool alpha) {
    const __m128i order =
        alpha ? _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15)
              : _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const int step = alpha ? 16 : 12;
    int x = 0;
    for (; x + 8 <= width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(four, order));
        out += step;
    }
    packRowPortable(out, pixels + x, width - x, alpha);
}
#endif

using RowPacker = void (*)(std::uint8_t*, const QRgb*, int, bool);

RowPacker rowPacker() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("ssse3")) {
        return packRowShuffled;
    }
#endif
    return packRowPortable;
}

// Each row as PNG filters it: a filter byte (0: none, which compresses flat colours with
// antialiased text best) and the pixels.
void filteredRows(const QImage& picture, bool alpha, std::vector<std::uint8_t>& rows) {
    static const RowPacker pack = rowPacker();
    const int width = picture.width();
    const std::size_t stride = 1 + static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    rows.resize(stride * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = rows.data() + stride * static_cast<std::size_t>(y);
        row[0] = 0;
        pack(row + 1, reinterpret_cast<const QRgb*>(picture.constScanLine(y)), width, alpha);
    }
}

} // namespace

QByteArray encode(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    const bool alpha = source.hasAlphaChannel();
    const QImage picture =
        source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    Scratch& kept = scratch();
    filteredRows(picture, alpha, kept.rows);
    const std::size_t packedSize = deflateRows(kept.rows, kept.packed);
    if (packedSize == 0) {
        return {};
    }

    QByteArray out;
    out.reserve(static_cast<qsizetype>(packedSize) + 128);
    out.append("\x89PNG\r\n\x1a\n", 8);
    std::uint8_t header[13] = {};
    put(header, static_cast<std::uint32_t>(picture.width()));
    put(header + 4, static_cast<std::uint32_t>(picture.height()));
    header[8] = 8;             // bits per channel
    header[9] = alpha ? 6 : 2; // RGBA or RGB
    appendChunk(out, "IHDR", header, sizeof header);
    if (picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0) {
        std::uint8_t resolution[9] = {};
        put(resolution, static_cast<std::uint32_t>(picture.dotsPerMeterX()));
        put(resolution + 4, static_cast<std::uint32_t>(picture.dotsPerMeterY()));
        resolution[8] = 1; // per metre
        appendChunk(out, "pHYs", resolution, sizeof resolution);
    }
    appendChunk(out, "IDAT", kept.packed.data(), packedSize);
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace platform::png
