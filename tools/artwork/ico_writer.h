#pragma once

#include "tools/artwork/indexed_image.h"
#include "tools/artwork/rgb.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::artwork {

using Palette16 = std::array<Rgb, 16>;

// A Windows icon file holding one 4-bit image with its transparency mask. The image must be at
// most 256 pixels a side and use indices below 16.
[[nodiscard]] std::vector<std::uint8_t> encodeIco4(const MaskedImage& image,
                                                   const Palette16& palette);

} // namespace velmora::artwork
