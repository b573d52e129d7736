/*
 * Appends integers to a byte buffer low byte first. Each width is built from the next smaller one
 * by shifting, so the result doesn't depend on the host's byte order.
 */
#pragma once

// Both picture formats we write are little-endian throughout.

#include <cstdint>
#include <vector>

namespace velmora::artwork {

inline void appendU8(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
}

inline void appendU16(std::vector<std::uint8_t>& out, unsigned value) {
    // appendU8 keeps just the low eight bits, so 0x1234 goes out as 34 12.
    appendU8(out, value);
    appendU8(out, value >> 8);
}

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    appendU16(out, value & 0xFFFFu);
    appendU16(out, value >> 16);
}

inline void appendS32(std::vector<std::uint8_t>& out, std::int32_t value) {
    // The conversion keeps the two's complement bits: -1 becomes FF FF FF FF.
    appendU32(out, static_cast<std::uint32_t>(value));
}

} // namespace velmora::artwork
