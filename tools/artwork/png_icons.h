#pragma once

#include "tools/artwork/ico_writer.h"
#include "tools/artwork/indexed_image.h"

#include <filesystem>

namespace velmora::artwork {

// Writes <iconDir>/hicolor/<n>x<n>/apps/velmora-label-editor.png for the desktop's icon theme:
// the drawing shrunk to 16, as drawn at 32, and enlarged 2, 4 and 8 times, pixel for pixel.
void writeHicolorPngs(const std::filesystem::path& iconDir, const MaskedImage& icon,
                      const Palette16& palette);

// The icon enlarged by a whole factor, for looking at the drawing.
void writeEnlargedPng(const std::filesystem::path& path, const MaskedImage& icon,
                      const Palette16& palette, int factor);

} // namespace velmora::artwork
