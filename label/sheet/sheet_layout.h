#pragma once

#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Labels laid out many to a sheet for printing and cutting. Every length is in millimetres,
// from the sheet's top-left corner.
namespace label {

// 284 × 58 pixels at 96 dpi.
inline constexpr double naturalWidthMm = 284 * 25.4 / 96;
inline constexpr double naturalHeightMm = 58 * 25.4 / 96;

// What a layout may hold: beyond these, counts and positions stop meaning anything on paper
// and only invite overflow. The longest length is the largest page a PDF reader must show,
// 200 inches.
inline constexpr double largestLength = 5080;
inline constexpr int mostCellsPerPage = 10000;

// One grid of equal cells on a page, filled across and then down.
struct SheetGrid {
    int columns = 0;
    int rows = 0;
    QPointF origin;          // the first cell's top-left corner
    QSizeF pitch;            // from one cell's corner to the next one's, across and down
    QSizeF cell;             // the size of every cell
    double markupMargin = 0; // kept free of the label inside each cell
    double round = 0;        // the radius of the cells' corners, which --outline follows

    qint64 cells() const { return qint64{columns} * rows; }
    // The cell at a column and row of the grid, shifted by `offset`.
    QRectF cellRect(int column, int row, QPointF offset = {}) const;
};

// Thin marks along the extension of a cell's edges, beyond its corners: toward a neighbour of
// the same grid a mark stops halfway across the gap, toward the page's edge at the edge, so no
// mark reaches another cell or its marks.
QList<QLineF> cropMarks(const SheetGrid& grid, QSizeF page, int column, int row,
                        QPointF offset = {});

struct SheetGeometry {
    QSizeF sheet{210, 297};             // as it lies, landscape already turned
    QMarginsF margins{10, 10, 10, 10};  // empty border of the sheet, side by side
    QSizeF gap{2, 2};                   // between neighbouring labels, across and down
    double labelWidth = naturalWidthMm; // the height follows at the label's own aspect
};

// The grid of as many labels as fit inside the margins, in cells of the label's own size. A
// count past mostCellsPerPage is given as one more than that, whatever the true count, so that
// nothing beyond it is ever multiplied.
SheetGrid marginGrid(const SheetGeometry& geometry);

// The grid a margin and a gap give, seen as one sheet: filled row by row. Crop marks lie outside
// each label's corners and never reach another label or its marks, so they change nothing of
// the grid.
class SheetLayout {
public:
    explicit SheetLayout(const SheetGeometry& geometry);

    int columns() const { return grid_.columns; }
    int rows() const { return grid_.rows; }
    int perSheet() const { return static_cast<int>(grid_.cells()); }
    int sheetsFor(int labels) const;
    QSizeF sheet() const { return sheet_; }
    QSizeF labelSize() const { return grid_.cell; }
    const SheetGrid& grid() const { return grid_; }

    // The place of the n-th label of a sheet, counted row by row from the top left.
    QRectF labelRect(int cell) const;

    // Thin marks along the extension of the label's edges, beyond its corners.
    QList<QLineF> cropMarks(int cell) const;

private:
    QSizeF sheet_;
    SheetGrid grid_;
};

} // namespace label
