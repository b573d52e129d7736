#pragma once

// The one description of the background artwork. The artwork generator draws the committed
// bitmaps from these numbers and paintBackground() draws the same design as shapes, so the two
// cannot drift apart: change the design here only.

#include <QImage>
#include <QPainterPath>
#include <QRgb>

#include <array>

class QPainter;

namespace label::background {

inline constexpr int width = 284; // pixels at 96 dpi
inline constexpr int height = 58;

// How many backgrounds there are: the option buttons, the picture boxes, the command line's
// range and the bitmaps in resources/ all follow this one number.
inline constexpr int count = 5;

inline constexpr QRgb fieldColour = 0xFF020101U;
inline constexpr QRgb stripeColour = 0xFFF7F3F0U;
inline constexpr QRgb speckColour = 0xFF773643U;

// Background n is drawn with barColours[n]; the canvas starts out as background 0.
inline constexpr auto barColours = std::to_array<QRgb>({
    0xFF752219U,
    0xFF006187U,
    0xFF800780U,
    0xFF000780U,
    0xFF6F850AU,
});
static_assert(barColours.size() == count, "one bar colour for each background");

// The bar's rounded ends: how many field pixels come before the bar on each row (top row first)
// and how many follow it.
inline constexpr std::array<int, height> leftFieldRun{
    20, 19, 16, 15, 14, 12, 11, 10, 9, 8,  7,  6,  5,  5,  4,  3,  3,  2, 2, 2,
    1,  1,  0,  0,  0,  0,  0,  0,  0, 0,  0,  0,  0,  0,  0,  0,  1,  2, 2, 2,
    2,  3,  4,  5,  5,  5,  7,  8,  8, 10, 11, 11, 13, 14, 15, 18, 20, 21};

inline constexpr std::array<int, height> rightFieldRun{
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

// The bar as one closed outline in pixel units: straight along the top and bottom edges, and
// at each end a smooth curve that crosses every row's centre line within half a pixel of the
// table's boundary. At 96 dpi it covers the bitmap's bar pixels but for partly covered ones
// along its ends; printed finer, the ends are curves instead of the table's staircase.
QPainterPath barOutline();

// The bar as a PDF draws it: at each end the smooth shape the table approximates, a
// least-squares fit that no longer passes within half a pixel of every row, so that printed
// at a printer's resolution the ends show no trace of the table's irregular steps. Bitmaps,
// at any scale, keep barOutline().
QPainterPath printedBarOutline();

// Whether the field beside the bar's rounded ends is painted, as the picture has it, or left
// unprinted, so that on label stock its own colour shows there instead of black squares.
enum class Field { Painted, Unprinted };

// Paints background `index` into the rectangle (0, 0)–(width, height) of the painter's
// coordinates: the field, the bar, the stripes and the speck, as shapes. Nothing outside that
// rectangle is touched.
void paintBackground(QPainter& painter, int index, Field field = Field::Painted);

// The same on a PDF painter whose unit is pdf_units::perPixel-th of a pixel, so that a label
// can draw its background and its texts under one change of coordinates.
void paintPdfBackground(QPainter& painter, int index, Field field = Field::Painted);

// Background `index` drawn from the shapes at `scale` times the natural size, antialiased.
QImage renderedBackground(int index, int scale);

} // namespace label::background
