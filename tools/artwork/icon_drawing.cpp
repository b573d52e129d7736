#include "tools/artwork/icon_drawing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace velmora::artwork {

namespace {

struct Ink {
    char symbol;
    Rgb colour;
};

// Palette order is the order of this legend. Black comes first because the masked-out pixels
// reuse it: whatever shows through a transparent pixel on old systems should be black.
constexpr std::array<Ink, 9> legend{{
    {'K', {0x00, 0x00, 0x00}}, // outline
    {'d', {0x48, 0x38, 0x58}}, // deep shadow
    {'g', {0x68, 0x78, 0x78}}, // shadow
    {'s', {0xB0, 0xB0, 0xC0}}, // silver half-light
    {'w', {0xB0, 0xB0, 0xD0}}, // lit silver
    {'r', {0xA0, 0x48, 0x18}}, // the band's rim
    {'o', {0xFF, 0xA0, 0x18}}, // band, right
    {'a', {0xFF, 0xD0, 0x18}}, // band, middle
    {'y', {0xFF, 0xF0, 0x18}}, // band, left
}};

constexpr char transparent = '.';

// The emblem, lit from the left, with the band passing in front of it. One character a pixel.
// clang-format off
constexpr std::array<std::string_view, iconSize> iconMap{
    "..............ddK...............",
    ".............dgggK..............",
    ".............dgsgK..............",
    "............dgwwsdK.............",
    "............dgwwsdK.............",
    "............dgwwsdK.............",
    "...........ggwwwwgdK............",
    "...........dgwwwwgdK............",
    "..........ggwwwwwwgdK...........",
    "..........ggwwwwwwgdK...........",
    "..........ggwwwwwwgdK...........",
    ".........gswwwwwwwwgdK..........",
    ".........gswwwwwwwwgdK..........",
    "........gswwwwwwwwwwgdK.........",
    "........gswwwwwwwwwwgdK.........",
    "........gswwwwwwwwwwgdK.........",
    ".......gswaaaaaaaaaoogdK........",
    ".....yyyyaaaaaaaaaoooooooo......",
    "...yyyyyaaaaaaaaaooooooooooo....",
    "..yyyyyaaaaaaaaaooooooooooooo...",
    "..ryyyyaaaaaaaaaoooooooooooor...",
    "...rrrraaaaaaaaoooooooooorrr....",
    ".....grrrrrrrrrrrrrrrrrrrK......",
    "....gswwwwrrrrrrrrrrrsssdKK.....",
    "....gswwwwwwwwwswwwsssssdKK.....",
    "...gwwwwwwwwwwsggwwsssssgdKK....",
    "...gwwwwwwwwwsgddgwsssssgdKK....",
    "...gwwwwwwwwwgd.KdgssssggdKK....",
    "..gwwwwwwwwwgd...KdgsssgggdKK...",
    "..gwwwwwwwwgd.....KdgggddddKK...",
    "..gwsssssggd.......KdddKKKKKK...",
    ".ggggggggdd.........KKKKKKKKKK..",
};
// clang-format on

constexpr bool isInk(char symbol) {
    return std::ranges::any_of(legend, [symbol](const Ink& ink) { return ink.symbol == symbol; });
}

constexpr bool mapIsWellFormed() {
    return std::ranges::all_of(iconMap, [](std::string_view row) {
        return row.size() == iconSize && std::ranges::all_of(row, [](char symbol) {
                   return symbol == transparent || isInk(symbol);
               });
    });
}
static_assert(mapIsWellFormed(), "every map row is 32 legend characters");

constexpr std::uint8_t paletteIndex(char symbol) {
    const auto* ink = std::ranges::find(legend, symbol, &Ink::symbol);
    return ink == legend.end() ? 0 : static_cast<std::uint8_t>(ink - legend.begin());
}

} // namespace

Palette16 iconPalette() {
    Palette16 palette{}; // the spare entries stay black
    for (std::size_t i = 0; i < legend.size(); ++i)
        palette[i] = legend[i].colour;
    return palette;
}

MaskedImage drawIcon() {
    MaskedImage icon{IndexedImage(iconSize, iconSize, 0),
                     std::vector<bool>(static_cast<std::size_t>(iconSize) * iconSize, false)};
    for (int y = 0; y < iconSize; ++y) {
        for (int x = 0; x < iconSize; ++x) {
            const char symbol = iconMap[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (symbol == transparent)
                continue;
            icon.colours.set(x, y, paletteIndex(symbol));
            icon.opaque[static_cast<std::size_t>(y) * iconSize + x] = true;
        }
    }
    return icon;
}

} // namespace velmora::artwork
