#pragma once

#include <cstdint>
#include <vector>

namespace velmora::artwork {

// A palettised picture held top row first, whatever order the file format wants on disk.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;

    IndexedImage(int w, int h, std::uint8_t fill)
        : width(w), height(h), indices(static_cast<std::size_t>(w) * h, fill) {}

    [[nodiscard]] std::uint8_t at(int x, int y) const { return indices[offset(x, y)]; }
    void set(int x, int y, std::uint8_t index) { indices[offset(x, y)] = index; }

private:
    [[nodiscard]] std::size_t offset(int x, int y) const {
        return static_cast<std::size_t>(y) * width + x;
    }
};

// An icon picture: colour indices plus which pixels show at all.
struct MaskedImage {
    IndexedImage colours;
    std::vector<bool> opaque; // top row first, like colours

    [[nodiscard]] bool isOpaque(int x, int y) const {
        return opaque[static_cast<std::size_t>(y) * colours.width + x];
    }
};

} // namespace velmora::artwork
