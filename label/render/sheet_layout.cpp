/*
 * Works out how many labels of one size fit on a sheet, where each one lies and where its crop
 * marks run. The constructor settles label size, columns and rows once, and the other methods only
 * read them. The marks start from the label's rectangle, so they follow the same grid. Both are
 * found by dividing the cell number by the column count, so a caller needs a layout where
 * perSheet() is not zero.
 */
#include "sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace label {

namespace {

constexpr double markOffset = 0.5; // between a label's corner and its marks, so a cut misses them
constexpr double markLength = 3.0;

// n labels take n sizes but only n - 1 gaps, so one gap added to the room turns the count into a
// plain division. With the default geometry, 190 mm across gives 192 / 77.14, so 2 columns, and
// 277 mm down gives 279 / 17.35, so 16 rows.
int fitting(double room, double size, double gap) {
    // Margins wider than the sheet make the room negative, which also ends here with no labels.
    if (size <= 0 || room < size) {
        return 0;
    }
    // A little slack, so that a sheet measured to fit exactly is not one short by rounding.
    return static_cast<int>(std::floor((room + gap) / (size + gap) + 1e-9));
}

} // namespace

SheetLayout::SheetLayout(const SheetGeometry& geometry)
    : geometry_(geometry),
      labelSize_(geometry.labelWidth, geometry.labelWidth * naturalHeightMm / naturalWidthMm),
      columns_(fitting(geometry.sheet.width() - geometry.margins.left() - geometry.margins.right(),
                       labelSize_.width(), geometry.gap.width())),
      rows_(fitting(geometry.sheet.height() - geometry.margins.top() - geometry.margins.bottom(),
                    labelSize_.height(), geometry.gap.height())) {}

int SheetLayout::sheetsFor(int labels) const {
    if (perSheet() == 0) {
        return 0;
    }
    // Rounds up, and even no labels take one sheet: with 32 a sheet, 33 labels give 64 / 32 = 2.
    return std::max(1, (labels + perSheet() - 1) / perSheet());
}

QRectF SheetLayout::labelRect(int cell) const {
    const int column = cell % columns_;
    const int row = cell / columns_;
    return {
        QPointF(geometry_.margins.left() + column * (labelSize_.width() + geometry_.gap.width()),
                geometry_.margins.top() + row * (labelSize_.height() + geometry_.gap.height())),
        labelSize_};
}

QList<QLineF> SheetLayout::cropMarks(int cell) const {
    const QRectF label = labelRect(cell);
    const int column = cell % columns_;
    const int row = cell / columns_;
    // Toward a neighbour a mark stops halfway across the gap, where the neighbour's begins;
    // toward the sheet's edge it stops at the edge.
    const auto reach = [&](bool neighbour, double gap, double edgeRoom) {
        // Measured from the label's edge, offset included. A gap of 2 gives 1, so a mark from 0.5
        // to 1; a gap of 1 or less leaves no mark on that side.
        return std::min(markOffset + markLength, neighbour ? gap / 2 : edgeRoom);
    };
    const double left = reach(column > 0, geometry_.gap.width(), label.left());
    const double right = reach(column < columns_ - 1, geometry_.gap.width(),
                               geometry_.sheet.width() - label.right());
    const double up = reach(row > 0, geometry_.gap.height(), label.top());
    const double down =
        reach(row < rows_ - 1, geometry_.gap.height(), geometry_.sheet.height() - label.bottom());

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

} // namespace label
