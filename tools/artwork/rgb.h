/*
 * A colour of three 8-bit channels, black by default and compared channel by channel.
 */
#pragma once

#include <cstdint>

namespace velmora::artwork {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace velmora::artwork
