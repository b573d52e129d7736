#pragma once

#include "tools/artwork/indexed_image.h"
#include "tools/artwork/rgb.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::artwork {

using Palette256 = std::array<Rgb, 256>;

// An uncompressed 8-bit palettised BMP, bottom-up, at 96 dpi.
[[nodiscard]] std::vector<std::uint8_t> encodeBmp8(const IndexedImage& image,
                                                   const Palette256& palette);

} // namespace velmora::artwork
