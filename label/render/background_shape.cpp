#include "background_shape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace label::background {

namespace {

// Where an end of the bar crosses one row's centre line: within half a pixel of the table's
// boundary (less a hair), so that every pixel centre stays on the side of the bar it is on in
// the bitmap.
struct Gate {
    double low = 0;
    double high = 0;
};

constexpr double hair = 0.02;

// The row crossings of the least bent curve through all the gates: the sum of the squared
// second differences is least, found by projected successive over-relaxation. The table is
// irregular (runs of equal depths, then a jump), so a curve through every boundary would
// wiggle; this one bends only where the gates force it.
std::vector<double> leastBent(const std::vector<Gate>& gates) {
    const int n = static_cast<int>(gates.size());
    std::vector<double> x;
    for (const Gate& gate : gates) {
        x.push_back((gate.low + gate.high) / 2);
    }
    const auto at = [&x](int i) { return x[static_cast<std::size_t>(i)]; };
    // Each second difference x[j-1] - 2 x[j] + x[j+1] for 0 < j < n-1 holds x[i] with the
    // weight 1, -2 or 1; minimise over x[i] alone, the others held.
    constexpr double overRelaxation = 1.9;
    constexpr int sweepsAtMost = 20000;
    for (int sweep = 0; sweep < sweepsAtMost; ++sweep) {
        double largestChange = 0;
        for (int i = 0; i < n; ++i) {
            double squares = 0;
            double rest = 0;
            for (int j = std::max(1, i - 1); j <= std::min(n - 2, i + 1); ++j) {
                const double weight = j == i ? -2.0 : 1.0;
                const double others = at(j - 1) - 2 * at(j) + at(j + 1) - weight * at(i);
                squares += weight * weight;
                rest += weight * others;
            }
            const double best = -rest / squares;
            const Gate& gate = gates[static_cast<std::size_t>(i)];
            const double moved =
                std::clamp(at(i) + overRelaxation * (best - at(i)), gate.low, gate.high);
            largestChange = std::max(largestChange, std::abs(moved - at(i)));
            x[static_cast<std::size_t>(i)] = moved;
        }
        if (largestChange < 1e-9) {
            break;
        }
    }
    return x;
}

// One end of the bar from the top edge to the bottom edge, in pixels from the label's left
// edge: the least bent curve through the row crossings, drawn as a Catmull-Rom spline, which
// passes through each crossing, continued straight to the label's top and bottom edges.
// `fieldRun` counts each row's field pixels from the end's own edge of the label.
QList<QPointF> endCrossings(const std::array<int, height>& fieldRun, bool right) {
    std::vector<Gate> gates;
    for (const int run : fieldRun) {
        // Where the bar reaches the label's edge the curve may run anywhere beyond it; half a
        // pixel out keeps every pixel on the edge whole.
        const double fromEdge = run == 0 ? -0.5 : run;
        const double boundary = right ? width - fromEdge : fromEdge;
        gates.push_back({boundary - 0.5 + hair, boundary + 0.5 - hair});
    }
    QList<QPointF> crossings;
    int y = 0;
    for (const double x : leastBent(gates)) {
        crossings << QPointF(x, y + 0.5);
        ++y;
    }
    return crossings;
}

// Appends the end through `crossings` (top to bottom, or bottom to top) to `path`, from the
// label's edge before the first crossing to the one after the last.
void appendEnd(QPainterPath& path, const QList<QPointF>& crossings) {
    const qsizetype n = crossings.size();
    // Straight on beyond the last crossings, along the spline's own tangent there, but within
    // the pixel next to the crossing's: the pixels beyond stay whole at the natural size.
    const QPointF before = 2 * crossings.front() - crossings[1];
    const QPointF after = 2 * crossings.back() - crossings[n - 2];
    const auto point = [&](qsizetype i) { return i < 0 ? before : i >= n ? after : crossings[i]; };
    const auto toEdge = [](QPointF crossing, QPointF beyond) {
        const double x = std::round(crossing.x());
        return QPointF(std::clamp((crossing.x() + beyond.x()) / 2, x - 1 + hair, x + 1 - hair),
                       (crossing.y() + beyond.y()) / 2);
    };
    path.lineTo(toEdge(crossings.front(), before));
    for (qsizetype i = 0; i + 1 < n; ++i) {
        path.cubicTo(point(i) + (point(i + 1) - point(i - 1)) / 6,
                     point(i + 1) - (point(i + 2) - point(i)) / 6, point(i + 1));
    }
    path.lineTo(toEdge(crossings.back(), after));
}

QPainterPath drawnBarOutline() {
    const QList<QPointF> rightEnd = endCrossings(rightFieldRun, true);
    QList<QPointF> leftEnd = endCrossings(leftFieldRun, false);
    std::reverse(leftEnd.begin(), leftEnd.end());
    // Clockwise from the top-left corner: the top edge, the right end down, the bottom edge
    // and the left end up.
    QPainterPath outline;
    appendEnd(outline, rightEnd);
    appendEnd(outline, leftEnd);
    outline.closeSubpath();
    return outline;
}

} // namespace

QPainterPath barOutline() {
    // Worked out once: every label of a sheet draws it.
    static const QPainterPath outline = drawnBarOutline();
    return outline;
}

void paintBackground(QPainter& painter, int index) {
    const QRgb bar = barColours.at(static_cast<std::size_t>(index));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(0, 0, width, height), QColor::fromRgb(fieldColour));
    painter.setBrush(QColor::fromRgb(bar));
    painter.drawPath(barOutline());
    for (const ColumnSpan& stripe : stripeColumns) {
        painter.fillRect(QRectF(stripe.first, 0, stripe.last - stripe.first + 1, height),
                         QColor::fromRgb(stripeColour));
    }
    painter.fillRect(QRectF(speckX, speckY, 1, 1), QColor::fromRgb(speckColour));
    painter.restore();
}

QImage renderedBackground(int index, int scale) {
    QImage image(width * scale, height * scale, QImage::Format_RGB32);
    image.fill(fieldColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
    paintBackground(painter, index);
    return image;
}

} // namespace label::background
