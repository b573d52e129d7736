#pragma once

#include <cstdint>
#include <vector>

namespace velmora::artwork {

inline constexpr std::uint32_t bitmapInfoHeaderSize = 40;

struct BitmapInfo {
    std::int32_t width = 0;
    std::int32_t height = 0; // positive: rows are stored bottom-up
    std::uint16_t bitsPerPixel = 0;
    std::uint32_t imageSize = 0;
    std::int32_t pixelsPerMetre = 0;
};

// Writes the 40-byte header that both BMP files and icon images start their pixel data with.
// Colours-used 0 means "the full palette for this depth", which is what we always store.
void appendBitmapInfoHeader(std::vector<std::uint8_t>& out, const BitmapInfo& info);

} // namespace velmora::artwork
