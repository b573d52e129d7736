/*
 * Turns a picture of palette indices into the complete bytes of an 8-bit BMP, in memory. The size
 * and offset fields come ahead of the data they describe, so encodeBmp8 works them out first and
 * then appends headers, palette and pixel rows in exactly that order.
 */
#include "tools/artwork/bmp_writer.h"

#include "tools/artwork/bgr0_palette.h"
#include "tools/artwork/bitmap_info_header.h"
#include "tools/artwork/little_endian.h"

namespace velmora::artwork {

namespace {

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::int32_t pixelsPerMetreAt96Dpi = 3780;

// BMP rows are padded to whole 32-bit words.
std::uint32_t rowStride(int width) {
    // Rounds up to a multiple of 4: width 5 gives 8, and width 8 gives 11 & ~3, which is 8 again.
    return (static_cast<std::uint32_t>(width) + 3u) & ~3u;
}

void appendRowsBottomUp(std::vector<std::uint8_t>& out, const IndexedImage& image) {
    const std::uint32_t padding = rowStride(image.width) - static_cast<std::uint32_t>(image.width);
    // The header gets a positive height, which promises bottom-up rows, so the last row goes out
    // first.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x)
            appendU8(out, image.at(x, y));
        for (std::uint32_t i = 0; i < padding; ++i)
            appendU8(out, 0);
    }
}

} // namespace

std::vector<std::uint8_t> encodeBmp8(const IndexedImage& image, const Palette256& palette) {
    // 14 + 40 + 256 * 4 = 1078, which holds as long as each palette entry takes four bytes.
    const std::uint32_t pixelOffset =
        fileHeaderSize + bitmapInfoHeaderSize + static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t imageSize =
        rowStride(image.width) * static_cast<std::uint32_t>(image.height);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + imageSize);
    appendU8(out, 'B');
    appendU8(out, 'M');
    appendU32(out, pixelOffset + imageSize);
    appendU32(out, 0); // reserved
    appendU32(out, pixelOffset);
    appendBitmapInfoHeader(out, {.width = image.width,
                                 .height = image.height,
                                 .bitsPerPixel = 8,
                                 .imageSize = imageSize,
                                 .pixelsPerMetre = pixelsPerMetreAt96Dpi});
    appendBgr0Palette(out, palette);
    appendRowsBottomUp(out, image);
    return out;
}

} // namespace velmora::artwork
