/*
 * Builds a single-image icon file in memory: directory, one directory entry, bitmap header,
 * palette, colour rows, then mask rows. encodeIco4 computes the byte counts first because the
 * entry and the header both state sizes of data that follows them. Colour and mask rows have
 * different strides, and the size sums and the row writers share the same stride helpers so that
 * the two cannot drift apart.
 */
#include "tools/artwork/ico_writer.h"

#include "tools/artwork/bgr0_palette.h"
#include "tools/artwork/bitmap_info_header.h"
#include "tools/artwork/little_endian.h"

namespace velmora::artwork {

namespace {

constexpr std::uint32_t iconDirSize = 6;
constexpr std::uint32_t iconDirEntrySize = 16;
constexpr unsigned iconResourceType = 1;

std::uint32_t colourRowStride(int width) {
    // Four bits a pixel, rounded up to whole 32-bit words: width 32 gives 159 / 32 = 4 words, or
    // 16 bytes; width 5 gives 51 / 32 = 1 word, or 4 bytes.
    return ((static_cast<std::uint32_t>(width) * 4 + 31) / 32) * 4;
}
std::uint32_t maskRowStride(int width) {
    // One bit a pixel with the same rounding: width 32 needs 4 bytes, width 33 needs 8.
    return ((static_cast<std::uint32_t>(width) + 31) / 32) * 4;
}

// The directory stores 256 as 0 because the field is one byte.
unsigned directorySize(int pixels) {
    return pixels >= 256 ? 0u : static_cast<unsigned>(pixels);
}

void appendColourRows(std::vector<std::uint8_t>& out, const IndexedImage& image) {
    const std::uint32_t stride = colourRowStride(image.width);
    for (int y = image.height - 1; y >= 0; --y) {
        // A fresh zeroed row each time: the pixels are ORed in, and the bytes after the last pixel
        // must stay zero as padding.
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const unsigned shift = (x % 2 == 0) ? 4u : 0u; // left pixel in the high nibble
            // Two pixels share a byte, so indices 3 and 10 become 0x3A. Without the mask, an index
            // above 15 in a right-hand pixel would spill into its left neighbour.
            row[static_cast<std::size_t>(x) / 2] |=
                static_cast<std::uint8_t>((image.at(x, y) & 0x0Fu) << shift);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

// A set mask bit hides the pixel; the leftmost pixel is the byte's top bit.
void appendMaskRows(std::vector<std::uint8_t>& out, const MaskedImage& image) {
    const std::uint32_t stride = maskRowStride(image.colours.width);
    for (int y = image.colours.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < image.colours.width; ++x) {
            // Pixel 10, for example, lands in byte 1 as 0x80 >> 2 = 0x20.
            if (!image.isOpaque(x, y))
                row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

} // namespace

std::vector<std::uint8_t> encodeIco4(const MaskedImage& image, const Palette16& palette) {
    const int width = image.colours.width;
    const int height = image.colours.height;
    const std::uint32_t colourBytes = colourRowStride(width) * static_cast<std::uint32_t>(height);
    const std::uint32_t maskBytes = maskRowStride(width) * static_cast<std::uint32_t>(height);
    // For a 32 x 32 icon this is 40 + 16 * 4 + 512 + 128 = 744 bytes. It counts everything after
    // the directory entry, not the whole file.
    const std::uint32_t imageBytes = bitmapInfoHeaderSize +
                                     static_cast<std::uint32_t>(palette.size()) * 4 + colourBytes +
                                     maskBytes;

    std::vector<std::uint8_t> out;
    out.reserve(iconDirSize + iconDirEntrySize + imageBytes);

    appendU16(out, 0); // reserved
    appendU16(out, iconResourceType);
    appendU16(out, 1); // one image

    appendU8(out, directorySize(width));
    appendU8(out, directorySize(height));
    appendU8(out, static_cast<unsigned>(palette.size()));
    appendU8(out, 0);  // reserved
    appendU16(out, 1); // planes
    appendU16(out, 4); // bits per pixel
    appendU32(out, imageBytes);
    // The image data starts right after the one entry, at byte 6 + 16 = 22. A second entry would
    // push it back.
    appendU32(out, iconDirSize + iconDirEntrySize);

    // The image's height counts the colour rows and the mask rows together.
    appendBitmapInfoHeader(out, {.width = width,
                                 .height = height * 2,
                                 .bitsPerPixel = 4,
                                 .imageSize = colourBytes + maskBytes,
                                 .pixelsPerMetre = 0});
    appendBgr0Palette(out, palette);
    // The mask has no offset field of its own; readers find it by skipping the colour rows, so it
    // must come second.
    appendColourRows(out, image.colours);
    appendMaskRows(out, image);
    return out;
}

} // namespace velmora::artwork
