#pragma once

// The smooth shape that a table of rounded ends approximates, for drawing the bar finer than
// its pixels: each end a straight part along the label's edge and a quarter ellipse above and
// below it, fitted to the table by least squares.

#include <QPainterPath>

#include <span>

namespace label::background {

// A quarter ellipse that meets the straight part at `join` (a height in pixels from the top
// edge) and reaches `depth` pixels into the label at its far end, `reach` pixels from the
// join: the ellipse's half axes across and down.
struct EndArc {
    double join = 0;
    double depth = 0;
    double reach = 0;
};

// One rounded end, in pixels from its own edge of the label (across) and from the top edge
// (down): the straight part, at `edge` from the label's edge (beyond it when negative), from
// the top arc's join down to the bottom arc's.
struct FittedEnd {
    double edge = 0;
    EndArc top;
    EndArc bottom;
};

// The end that fits the field pixels each row holds (`fieldRun`, top row first) best in the
// least-squares sense, measured at the rows' centres, with its straight part just beyond the
// label's edge, so that it meets the edge smoothly where the bar reaches it. The arcs reach
// the top and bottom edges.
FittedEnd fittedEnd(std::span<const int> fieldRun);

// The bar between two fitted ends, clockwise from the top-left corner, as a closed outline in
// pixels of a label `width` × `height`. Beyond the edge the straight parts lie outside the
// label: whatever draws it clips to the label.
QPainterPath fittedBarOutline(double width, double height, const FittedEnd& left,
                              const FittedEnd& right);

} // namespace label::background
