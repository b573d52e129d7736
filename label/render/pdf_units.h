#pragma once

class QPainter;

// Qt's PDF writer gives every coordinate in the device's units, a whole number as it is and
// every other one with nine digits. Drawings meant for a PDF put what they can on whole units,
// where no point moves by more than 0.011 mm, to write and compress half as many digits.
namespace label::pdf_units {

// A label drawn on a PDF gives its shapes and texts in this many units a pixel: whole numbers
// where its glyphs fall and its outlines are rounded to.
inline constexpr int perPixel = 64;

// Whether `painter` writes a PDF (a file or a print job).
bool writesPdf(const QPainter& painter);

// Whether `painter` writes a PDF in units of 1/1200 inch or finer, fine enough to round to.
bool wholeUnitsFineEnough(const QPainter& painter);

} // namespace label::pdf_units
