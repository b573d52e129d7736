#pragma once

#include "tools/artwork/ico_writer.h"
#include "tools/artwork/indexed_image.h"

#include <string>

namespace velmora::artwork {

// The icon as SVG with the same pixels: one rectangle for every run of like pixels in a row,
// grouped by colour, edges kept sharp, so it scales to any size without blurring.
[[nodiscard]] std::string encodeSvgIcon(const MaskedImage& icon, const Palette16& palette);

} // namespace velmora::artwork
