#pragma once

// The one place the background pictures are described. The generator draws from these numbers and
// the artwork test checks the committed pictures against them, so change the drawing here only.

#include "rgb.h"

#include <array>

namespace velmora::artwork {

inline constexpr int backgroundWidth = 284;
inline constexpr int backgroundHeight = 58;

inline constexpr Rgb fieldColour{0x02, 0x01, 0x01};
inline constexpr Rgb stripeColour{0xF7, 0xF3, 0xF0};
inline constexpr Rgb speckColour{0x77, 0x36, 0x43};

// Background n is drawn with barColours[n]; the canvas starts out as background 0.
inline constexpr std::array<Rgb, 5> barColours{{
    {0x75, 0x22, 0x19},
    {0x00, 0x61, 0x87},
    {0x80, 0x07, 0x80},
    {0x00, 0x07, 0x80},
    {0x6F, 0x85, 0x0A},
}};

// The bar's rounded ends: how many field pixels come before the bar on each row (top row first)
// and how many follow it.
inline constexpr std::array<int, backgroundHeight> leftFieldRun{
    20, 19, 16, 15, 14, 12, 11, 10, 9, 8,  7,  6,  5,  5,  4,  3,  3,  2, 2, 2,
    1,  1,  0,  0,  0,  0,  0,  0,  0, 0,  0,  0,  0,  0,  0,  0,  1,  2, 2, 2,
    2,  3,  4,  5,  5,  5,  7,  8,  8, 10, 11, 11, 13, 14, 15, 18, 20, 21};

inline constexpr std::array<int, backgroundHeight> rightFieldRun{
    21, 20, 17, 15, 14, 12, 11, 10, 9, 7,  7,  7,  5,  5,  5,  4,  3,  3, 2, 2,
    2,  1,  1,  1,  1,  0,  0,  0,  0, 0,  0,  0,  0,  1,  1,  1,  2,  2, 2, 3,
    3,  4,  4,  5,  5,  6,  7,  7,  8, 10, 10, 12, 13, 15, 16, 18, 21, 22};

struct ColumnSpan {
    int first = 0;
    int last = 0; // inclusive
};

// The stripes run top to bottom over bar and field alike.
inline constexpr std::array<ColumnSpan, 2> stripeColumns{{{52, 56}, {60, 62}}};

// A single pixel between the stripes, painted last; y counts from the top row.
inline constexpr int speckX = 57;
inline constexpr int speckY = 1;

} // namespace velmora::artwork
