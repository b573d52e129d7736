#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A zlib stream for a picture's PNG rows that repeats what pictures repeat: the pixel before,
// the pixel above and, where neither does, the last place with the same four bytes (a glyph's
// row drawn again). A label is flat colour around antialiased text, so runs are most of it;
// looking at three places instead of searching a window is cheaper than a general
// compressor's fastest level, for about the same size on a label.
namespace platform::png {

struct RowShape {
    std::size_t pixelBytes; // the distance to the pixel before
    std::size_t rowBytes;   // the distance to the pixel above, the filter byte included
};

class RowDeflater {
public:
    // Writes the zlib stream of the bytes (dynamic-Huffman deflate blocks) at the start of
    // out, which grows as needed and keeps its size for the next picture; the stream's length.
    std::size_t deflate(const std::uint8_t* data, std::size_t size, RowShape shape,
                        std::vector<std::uint8_t>& out);

private:
    // One block's literals and matches, kept for the next picture.
    std::vector<std::uint32_t> tokens_;
    // Where each group of four bytes was last seen, by a hash of them; 0 for nowhere.
    static constexpr int recentBits = 12;
    std::vector<std::uint32_t> recent_;
};

} // namespace platform::png
