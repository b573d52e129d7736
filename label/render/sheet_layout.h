#pragma once

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

// Labels laid out many to a sheet for printing and cutting. Every length is in millimetres,
// from the sheet's top-left corner.
namespace label {

// 284 × 58 pixels at 96 dpi.
inline constexpr double naturalWidthMm = 284 * 25.4 / 96;
inline constexpr double naturalHeightMm = 58 * 25.4 / 96;

struct SheetGeometry {
    QSizeF sheet{210, 297};             // as it lies, landscape already turned
    QMarginsF margins{10, 10, 10, 10};  // empty border of the sheet, side by side
    QSizeF gap{2, 2};                   // between neighbouring labels, across and down
    double labelWidth = naturalWidthMm; // the height follows at the label's own aspect
};

// A grid of as many columns and rows as fit inside the margins, filled row by row. Crop marks
// lie outside each label's corners and never reach another label or its marks, so they change
// nothing of the grid.
class SheetLayout {
public:
    explicit SheetLayout(const SheetGeometry& geometry);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int perSheet() const { return columns_ * rows_; }
    int sheetsFor(int labels) const;
    QSizeF sheet() const { return geometry_.sheet; }
    QSizeF labelSize() const { return labelSize_; }

    // The place of the n-th label of a sheet, counted row by row from the top left.
    QRectF labelRect(int cell) const;

    // Thin marks along the extension of the label's edges, beyond its corners.
    QList<QLineF> cropMarks(int cell) const;

private:
    SheetGeometry geometry_;
    QSizeF labelSize_;
    int columns_ = 0;
    int rows_ = 0;
};

} // namespace label
