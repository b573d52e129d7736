#pragma once

#include <QRectF>
#include <QSizeF>

// Where a label of a fixed aspect goes in a cell of a sheet of another shape.
namespace label::stock {

struct LabelInCell {
    QRectF box;          // the label as it lies, in millimetres from the cell's top-left corner
    bool turned = false; // a quarter turn clockwise: its top faces the cell's right side
};

// The largest label of `aspect` (width over height) that fits inside the cell less its markup
// margin on every side, centred; turned a quarter when that gives a larger label, which
// happens only in a cell taller than wide, unless `mayTurn` is false. An empty box when the
// margin leaves no room.
LabelInCell labelInCell(QSizeF cell, double markupMargin, double aspect, bool mayTurn);

} // namespace label::stock
