/*
 * Works out how many labels fit between a sheet's margins, where each one lies and which marks go
 * round it. marginGrid() fits columns and rows independently, and SheetLayout keeps the resulting
 * grid with the sheet's size and answers by cell number. Rectangles and marks both start from
 * cellRect(), so the marks follow a shifted label.
 */
#include "sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace label {

namespace {

constexpr double markOffset = 0.5; // between a label's corner and its marks, so a cut misses them
constexpr double markLength = 3.0;

// In floating point throughout: a tiny label on a large sheet gives counts no int holds.
int fitting(double room, double size, double gap) {
    // n cells take n sizes but only n - 1 gaps, hence the extra gap added to the room below. The
    // negated tests send NaN here too.
    if (!(size > 0) || !(room >= size)) {
        return 0;
    }
    // A little slack, so that a sheet measured to fit exactly is not one short by rounding.
    const double count = std::floor((room + gap) / (size + gap) + 1e-9);
    if (!(count >= 0)) {
        return 0;
    }
    // Capped before the cast, since converting a double too large for an int is undefined.
    return count > mostCellsPerPage ? mostCellsPerPage + 1 : static_cast<int>(count);
}

} // namespace

QRectF SheetGrid::cellRect(int column, int row, QPointF offset) const {
    return {QPointF(origin.x() + column * pitch.width() + offset.x(),
                    origin.y() + row * pitch.height() + offset.y()),
            cell};
}

QList<QLineF> cropMarks(const SheetGrid& grid, QSizeF page, int column, int row, QPointF offset) {
    const QRectF label = grid.cellRect(column, row, offset);
    const double gapAcross = grid.pitch.width() - grid.cell.width();
    const double gapDown = grid.pitch.height() - grid.cell.height();
    // With a 2 mm gap a mark runs from 0.5 to 1 mm off the corner; beside 10 mm of free page edge
    // it runs to 3.5 mm. A gap of 1 mm or less reaches no further than markOffset, so that mark is
    // left out.
    const auto reach = [](bool neighbour, double gap, double edgeRoom) {
        return std::min(markOffset + markLength, neighbour ? gap / 2 : edgeRoom);
    };
    const double left = reach(column > 0, gapAcross, label.left());
    const double right = reach(column < grid.columns - 1, gapAcross, page.width() - label.right());
    const double up = reach(row > 0, gapDown, label.top());
    const double down = reach(row < grid.rows - 1, gapDown, page.height() - label.bottom());

    QList<QLineF> marks;
    const auto add = [&marks](QPointF from, QPointF to) { marks.append(QLineF(from, to)); };
    for (const double y : {label.top(), label.bottom()}) {
        if (left > markOffset) {
            add({label.left() - markOffset, y}, {label.left() - left, y});
        }
        if (right > markOffset) {
            add({label.right() + markOffset, y}, {label.right() + right, y});
        }
    }
    for (const double x : {label.left(), label.right()}) {
        if (up > markOffset) {
            add({x, label.top() - markOffset}, {x, label.top() - up});
        }
        if (down > markOffset) {
            add({x, label.bottom() + markOffset}, {x, label.bottom() + down});
        }
    }
    return marks;
}

// The default geometry gives (190 + 2) / 77.14, so 2 columns, and (277 + 2) / 17.35, so 16 rows.
SheetGrid marginGrid(const SheetGeometry& geometry) {
    SheetGrid grid;
    grid.cell = QSizeF(geometry.labelWidth, geometry.labelWidth * naturalHeightMm / naturalWidthMm);
    grid.origin = QPointF(geometry.margins.left(), geometry.margins.top());
    grid.pitch = QSizeF(grid.cell.width() + geometry.gap.width(),
                        grid.cell.height() + geometry.gap.height());
    grid.columns =
        fitting(geometry.sheet.width() - geometry.margins.left() - geometry.margins.right(),
                grid.cell.width(), geometry.gap.width());
    grid.rows =
        fitting(geometry.sheet.height() - geometry.margins.top() - geometry.margins.bottom(),
                grid.cell.height(), geometry.gap.height());
    return grid;
}

SheetLayout::SheetLayout(const SheetGeometry& geometry)
    : sheet_(geometry.sheet), grid_(marginGrid(geometry)) {}

// Rounds up: 33 labels at 32 a sheet make (33 + 31) / 32 = 2. No labels still count as one sheet.
int SheetLayout::sheetsFor(int labels) const {
    const qint64 perSheet = grid_.cells();
    if (perSheet == 0) {
        return 0;
    }
    return static_cast<int>(std::max<qint64>(1, (qint64{labels} + perSheet - 1) / perSheet));
}

// Needs at least one column to divide by; with 2 columns, cell 5 is column 1, row 2.
QRectF SheetLayout::labelRect(int cell) const {
    return grid_.cellRect(cell % grid_.columns, cell / grid_.columns);
}

QList<QLineF> SheetLayout::cropMarks(int cell) const {
    return label::cropMarks(grid_, sheet_, cell % grid_.columns, cell / grid_.columns);
}

} // namespace label
