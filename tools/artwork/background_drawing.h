#pragma once

#include "tools/artwork/bmp_writer.h"
#include "tools/artwork/indexed_image.h"

#include <cstddef>

namespace velmora::artwork {

// All backgrounds share this palette, so a picture can be swapped for another without the
// colour table changing under it.
[[nodiscard]] Palette256 backgroundPalette();

// barColour selects an entry of label::background::barColours.
[[nodiscard]] IndexedImage drawBackground(std::size_t barColour);

} // namespace velmora::artwork
