#include "label/render/rounded_end_fit.h"

#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace label::background {

namespace {

// The straight part lies this far beyond the label's edge, so that the pixels along the edge
// are whole where the bar reaches it, and the arcs meet the edge at a tangent.
constexpr double beyondEdge = -0.1;

// One row of half an end: its centre's distance from the label's top (bottom) edge and the
// field pixels the table gives it.
struct Row {
    double fromOuterEdge = 0;
    int field = 0;
};

// How far a quarter ellipse of half axes 1 across and `reach` down, joining the straight part
// at `join`, reaches into the label at `fromOuterEdge`.
double arcShape(double join, double reach, double fromOuterEdge) {
    if (fromOuterEdge >= join) {
        return 0;
    }
    const double t = std::min(1.0, (join - fromOuterEdge) / reach);
    return 1 - std::sqrt(1 - t * t);
}

struct ArcFit {
    EndArc arc;
    double cost = std::numeric_limits<double>::infinity();
};

// For a join and a reach the depth follows by least squares over the rows with field pixels;
// the cost counts those rows' squared distances, and the rows where the bar reaches the edge
// by how far the arc would leave field there.
ArcFit arcFor(const std::vector<Row>& rows, double join, double reach) {
    double shapes = 0;
    double along = 0;
    for (const Row& row : rows) {
        if (row.field > 0) {
            const double shape = arcShape(join, reach, row.fromOuterEdge);
            shapes += shape * shape;
            along += shape * (row.field - beyondEdge);
        }
    }
    if (shapes <= 0) {
        return {};
    }
    const double depth = along / shapes;
    double cost = 0;
    for (const Row& row : rows) {
        const double at = beyondEdge + depth * arcShape(join, reach, row.fromOuterEdge);
        const double off = row.field > 0 ? at - row.field : std::max(0.0, at);
        cost += off * off;
    }
    return {{join, depth, reach}, cost};
}

// The best arc for half an end: a search over joins and reaches, on a coarse grid first and
// then on finer ones about the best so far. The reach is at least the join, so that the arc
// spans the label's height up to its outer edge.
EndArc fittedArc(const std::vector<Row>& rows, double span) {
    ArcFit best;
    double step = 0.25;
    double joinLow = step;
    double joinHigh = span;
    double reachLow = 0;
    double reachHigh = 3 * span;
    for (int round = 0; round < 3; ++round) {
        for (double join = joinLow; join <= joinHigh + 1e-9; join += step) {
            for (double reach = std::max(join, reachLow); reach <= reachHigh + 1e-9;
                 reach += step) {
                const ArcFit fit = arcFor(rows, join, reach);
                if (fit.cost < best.cost) {
                    best = fit;
                }
            }
        }
        joinLow = std::max(step / 10, best.arc.join - 2 * step);
        joinHigh = best.arc.join + 2 * step;
        reachLow = best.arc.reach - 2 * step;
        reachHigh = best.arc.reach + 2 * step;
        step /= 10;
    }
    return best.arc;
}

// One end's path from the top edge to the bottom edge, in its own coordinates: across from
// its edge of the label, down from the top.
QPainterPath endPath(const FittedEnd& end, double height) {
    constexpr double degrees = 180 / std::numbers::pi;
    const EndArc& top = end.top;
    const EndArc& bottom = end.bottom;
    const double topSweep = std::asin(std::min(1.0, top.join / top.reach)) * degrees;
    const double bottomSweep =
        std::asin(std::min(1.0, (height - bottom.join) / bottom.reach)) * degrees;
    const QRectF topEllipse(end.edge, top.join - top.reach, 2 * top.depth, 2 * top.reach);
    const QRectF bottomEllipse(end.edge, bottom.join - bottom.reach, 2 * bottom.depth,
                               2 * bottom.reach);
    QPainterPath path;
    path.arcMoveTo(topEllipse, 180 - topSweep);
    path.arcTo(topEllipse, 180 - topSweep, topSweep);
    path.lineTo(end.edge, bottom.join);
    path.arcTo(bottomEllipse, 180, bottomSweep);
    return path;
}

} // namespace

FittedEnd fittedEnd(std::span<const int> fieldRun) {
    const auto rows = static_cast<int>(fieldRun.size());
    // The halves meet in the middle of the rows where the bar reaches the edge (or at the
    // shallowest row).
    const auto shallowest = std::min_element(fieldRun.begin(), fieldRun.end());
    const auto lastShallowest =
        std::find_if(shallowest, fieldRun.end(), [&](int run) { return run != *shallowest; });
    const auto middle = static_cast<int>(
        ((shallowest - fieldRun.begin()) + (lastShallowest - fieldRun.begin())) / 2);
    std::vector<Row> upper;
    std::vector<Row> lower;
    for (int row = 0; row < rows; ++row) {
        const int field = fieldRun[static_cast<std::size_t>(row)];
        if (row < middle) {
            upper.push_back({row + 0.5, field});
        } else {
            lower.push_back({rows - row - 0.5, field});
        }
    }
    const EndArc top = fittedArc(upper, middle);
    const EndArc fromBottom = fittedArc(lower, rows - middle);
    return {beyondEdge, top, {rows - fromBottom.join, fromBottom.depth, fromBottom.reach}};
}

QPainterPath fittedBarOutline(double width, double height, const FittedEnd& left,
                              const FittedEnd& right) {
    // Clockwise from the top-left corner: the right end down, the bottom edge, the left end
    // up and the top edge.
    QPainterPath outline = QTransform(-1, 0, 0, 1, width, 0).map(endPath(right, height));
    outline.connectPath(endPath(left, height).toReversed());
    outline.closeSubpath();
    return outline;
}

} // namespace label::background
