/*
 * Converts the masked icon into SVG text by merging equal neighbouring pixels in a row into one
 * rectangle. encodeSvgIcon walks the palette and asks runsOf for each entry's rectangles, so the
 * picture is scanned once per entry and each colour is written once, on its group.
 */
#include "tools/artwork/svg_icon.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora::artwork {

namespace {

std::string hexColour(const Rgb& colour) {
    // Exactly enough for '#', six hex digits and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// The rectangles of one palette entry, row by row, left to right.
std::string runsOf(const MaskedImage& icon, std::uint8_t index) {
    const IndexedImage& colours = icon.colours;
    std::string rects;
    for (int y = 0; y < colours.height; ++y) {
        int x = 0;
        while (x < colours.width) {
            const auto inRun = [&](int at) {
                // The opacity test matters because hidden pixels carry an index too: drawIcon
                // leaves them at 0, the same as the black outline, and they would otherwise be
                // drawn black.
                return icon.isOpaque(at, y) && colours.at(at, y) == index;
            };
            if (!inRun(x)) {
                ++x;
                continue;
            }
            const int start = x;
            // The bound is checked first so that inRun never reads past the row. For indices 2 2 5
            // 2 and entry 2, this yields a rectangle at x 0 of width 2 and another at x 3 of width
            // 1.
            while (x < colours.width && inRun(x))
                ++x;
            rects += "    <rect x=\"" + std::to_string(start) + "\" y=\"" + std::to_string(y) +
                     "\" width=\"" + std::to_string(x - start) + "\" height=\"1\"/>\n";
        }
    }
    return rects;
}

} // namespace

std::string encodeSvgIcon(const MaskedImage& icon, const Palette16& palette) {
    const std::string width = std::to_string(icon.colours.width);
    const std::string height = std::to_string(icon.colours.height);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                      "\" shape-rendering=\"crispEdges\">\n";
    // Groups never overlap, since each opaque pixel has one index, so their order doesn't affect
    // the picture. Entries that no visible pixel uses get no group.
    for (std::size_t index = 0; index < palette.size(); ++index) {
        const std::string rects = runsOf(icon, static_cast<std::uint8_t>(index));
        if (!rects.empty())
            svg += "  <g fill=\"" + hexColour(palette[index]) + "\">\n" + rects + "  </g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace velmora::artwork
