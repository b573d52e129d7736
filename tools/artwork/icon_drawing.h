#pragma once

#include "tools/artwork/ico_writer.h"
#include "tools/artwork/indexed_image.h"

namespace velmora::artwork {

inline constexpr int iconSize = 32;

[[nodiscard]] Palette16 iconPalette();

// The program icon at its native 32 x 32; larger sizes are scaled from this.
[[nodiscard]] MaskedImage drawIcon();

} // namespace velmora::artwork
