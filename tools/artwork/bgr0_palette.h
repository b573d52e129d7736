#pragma once

#include "tools/artwork/little_endian.h"
#include "tools/artwork/rgb.h"

#include <cstdint>
#include <span>
#include <vector>

namespace velmora::artwork {

// Palette entries as BMP and icon images store them: blue, green, red, then an unused byte.
inline void appendBgr0Palette(std::vector<std::uint8_t>& out, std::span<const Rgb> palette) {
    for (const Rgb& colour : palette) {
        appendU8(out, colour.blue);
        appendU8(out, colour.green);
        appendU8(out, colour.red);
        appendU8(out, 0);
    }
}

} // namespace velmora::artwork
