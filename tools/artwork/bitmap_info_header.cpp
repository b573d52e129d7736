/*
 * Appends the header that precedes the palette and pixels of a BMP or icon image, field by field
 * in the order the format fixes.
 */
#include "tools/artwork/bitmap_info_header.h"

#include "tools/artwork/little_endian.h"

namespace velmora::artwork {

void appendBitmapInfoHeader(std::vector<std::uint8_t>& out, const BitmapInfo& info) {
    constexpr std::uint32_t uncompressed = 0;
    appendU32(out, bitmapInfoHeaderSize);
    appendS32(out, info.width);
    appendS32(out, info.height);
    appendU16(out, 1); // planes
    appendU16(out, info.bitsPerPixel);
    appendU32(out, uncompressed);
    appendU32(out, info.imageSize);
    appendS32(out, info.pixelsPerMetre);
    appendS32(out, info.pixelsPerMetre);
    // Zero stands for the full table of the bit depth, so 8 bits per pixel calls for 256 entries.
    appendU32(out, 0); // colours used
    appendU32(out, 0); // colours important
}

} // namespace velmora::artwork
