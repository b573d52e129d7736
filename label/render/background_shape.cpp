#include "label/render/background_shape.h"

#include "label/render/pdf_units.h"
#include "label/render/rounded_end_fit.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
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

// The least bent curve keeps this much further inside, room for the few cubics drawn in its
// place to stray.
constexpr double slack = 0.1;

// The row crossings of the least bent curve through all the gates: the sum of the squared
// second differences is least, found by projected successive over-relaxation. The table is
// irregular (runs of equal depths, then a jump), so a curve through every boundary would
// wiggle; this one bends only where the gates force it.
std::vector<double> leastBent(const std::vector<Gate>& gates) {
    const int n = static_cast<int>(gates.size());
    std::vector<double> x;
    x.reserve(gates.size());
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

// A point of an end's curve and the curve's slope there, in pixels across a pixel down.
struct Knot {
    QPointF at;
    double slope = 0;
};

// Where the cubic from `from` to `to` with their slopes crosses the height y: the cubic runs
// evenly down, so it is the Hermite cubic of y.
double xOnSpline(const Knot& from, const Knot& to, double y) {
    const double h = to.at.y() - from.at.y();
    const double s = (y - from.at.y()) / h;
    const double s2 = s * s;
    const double s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * from.at.x() + (s3 - 2 * s2 + s) * h * from.slope +
           (-2 * s3 + 3 * s2) * to.at.x() + (s3 - s2) * h * to.slope;
}

// How much a cubic bends: the integral of its squared second derivative down its height.
double bending(const Knot& from, const Knot& to) {
    const double h = to.at.y() - from.at.y();
    const double rise = to.at.x() - from.at.x();
    const double start = (6 * rise - 4 * h * from.slope - 2 * h * to.slope) / (h * h);
    const double end = (-6 * rise + 2 * h * from.slope + 4 * h * to.slope) / (h * h);
    return h * (start * start + start * end + end * end) / 3;
}

// One end of the bar from the top edge to the bottom edge, in pixels from the label's left
// edge: a cubic spline through a few of the least bent curve's row crossings that keeps every
// row's crossing inside its gate, so that a PDF holds a handful of curves a label. Each knot
// may take one of a few slopes, the curve's own over one to three rows either side or to one
// side, and sit on the curve or a fifth of a pixel either side of it; of all the splines of
// these knots, the one with the fewest cubics, and of those the least bent.
// `fieldRun` counts each row's field pixels from the end's own edge of the label.
std::vector<Knot> endKnots(const std::array<int, height>& fieldRun, bool right) {
    std::vector<Gate> gates;
    std::vector<Gate> inner;
    for (const int run : fieldRun) {
        // Where the bar reaches the label's edge the curve may run anywhere beyond it; half a
        // pixel out keeps every pixel on the edge whole.
        const double fromEdge = run == 0 ? -0.5 : run;
        const double boundary = right ? width - fromEdge : fromEdge;
        gates.push_back({boundary - 0.5 + hair, boundary + 0.5 - hair});
        inner.push_back({gates.back().low + slack, gates.back().high - slack});
    }
    const std::vector<double> x = leastBent(inner);
    const int rows = static_cast<int>(x.size());
    const auto xOf = [&x](int i) { return x[static_cast<std::size_t>(i)]; };
    const auto slopeOver = [&xOf, rows](int row, int back, int ahead) {
        // At the top and bottom rows a one-sided slope looks beyond the end: look inwards.
        const int before = std::max(0, row - std::max(back, row + ahead >= rows ? 1 : 0));
        const int after = std::min(rows - 1, row + std::max(ahead, row - back < 0 ? 1 : 0));
        return (xOf(after) - xOf(before)) / (after - before);
    };
    constexpr std::array<std::array<int, 2>, 5> slopeWindows{
        {{1, 1}, {2, 2}, {3, 3}, {1, 0}, {0, 1}}};
    // A knot may also sit a little either side of the least bent curve, within its gate.
    constexpr std::array<double, 3> shifts{0, -0.2, 0.2};
    constexpr std::size_t choices = slopeWindows.size() * shifts.size();
    const auto knotAt = [&](int row, std::size_t choice) {
        const auto [back, ahead] = slopeWindows[choice % slopeWindows.size()];
        const Gate& gate = gates[static_cast<std::size_t>(row)];
        const double at =
            std::clamp(xOf(row) + shifts[choice / slopeWindows.size()], gate.low, gate.high);
        return Knot{QPointF(at, row + 0.5), slopeOver(row, back, ahead)};
    };
    // Whether the cubic from one knot to another keeps every row between them in its gate.
    const auto spans = [&](const Knot& from, const Knot& to) {
        for (int row = static_cast<int>(from.at.y()) + 1; row < to.at.y() - 0.5; ++row) {
            const double crossing = xOnSpline(from, to, row + 0.5);
            const Gate& gate = gates[static_cast<std::size_t>(row)];
            if (crossing < gate.low || crossing > gate.high) {
                return false;
            }
        }
        return true;
    };
    // The best spline from the top row to each knot and slope: its cubics, its bending and
    // where its last cubic starts.
    struct Best {
        int cubics = std::numeric_limits<int>::max();
        double bent = 0;
        int fromRow = -1;
        std::size_t fromChoice = 0;
    };
    std::vector<std::array<Best, choices>> best(x.size());
    for (Best& start : best.front()) {
        start.cubics = 0;
    }
    for (int to = 1; to < rows; ++to) {
        for (std::size_t toChoice = 0; toChoice < choices; ++toChoice) {
            const Knot end = knotAt(to, toChoice);
            Best& here = best[static_cast<std::size_t>(to)][toChoice];
            for (int from = 0; from < to; ++from) {
                for (std::size_t fromChoice = 0; fromChoice < choices; ++fromChoice) {
                    const Best& there = best[static_cast<std::size_t>(from)][fromChoice];
                    if (there.cubics == std::numeric_limits<int>::max() ||
                        there.cubics + 1 > here.cubics) {
                        continue;
                    }
                    const Knot start = knotAt(from, fromChoice);
                    // A cubic one row high crosses no row between its knots: always allowed.
                    if (to > from + 1 && !spans(start, end)) {
                        continue;
                    }
                    const double bent = there.bent + bending(start, end);
                    if (there.cubics + 1 < here.cubics || bent < here.bent) {
                        here = {there.cubics + 1, bent, from, fromChoice};
                    }
                }
            }
        }
    }
    std::size_t choice = 0;
    const auto& last = best.back();
    for (std::size_t c = 1; c < choices; ++c) {
        if (last[c].cubics < last[choice].cubics ||
            (last[c].cubics == last[choice].cubics && last[c].bent < last[choice].bent)) {
            choice = c;
        }
    }
    std::vector<Knot> knots;
    for (int row = rows - 1; row >= 0;) {
        knots.push_back(knotAt(row, choice));
        const Best& step = best[static_cast<std::size_t>(row)][choice];
        row = step.fromRow;
        choice = step.fromChoice;
    }
    std::reverse(knots.begin(), knots.end());
    return knots;
}

// Appends an end (knots top to bottom) to `path`, from the label's edge before the first knot
// to the one after the last, or the other way round.
void appendEnd(QPainterPath& path, const std::vector<Knot>& knots, bool upwards) {
    // Straight on beyond the last knots, along the curve's own tangent there, but within the
    // pixel next to the crossing's: the pixels beyond stay whole at the natural size.
    const auto toEdge = [](const Knot& knot, double dy) {
        const double x = std::round(knot.at.x());
        return QPointF(std::clamp(knot.at.x() + knot.slope * dy, x - 1 + hair, x + 1 - hair),
                       knot.at.y() + dy);
    };
    const auto control = [](const Knot& knot, double dy) {
        return knot.at + QPointF(knot.slope * dy, dy);
    };
    const std::size_t n = knots.size();
    const auto startAt = [&path](QPointF point) {
        if (path.elementCount() == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    };
    if (!upwards) {
        startAt(toEdge(knots.front(), -0.5));
        path.lineTo(knots.front().at);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double third = (knots[i + 1].at.y() - knots[i].at.y()) / 3;
            path.cubicTo(control(knots[i], third), control(knots[i + 1], -third), knots[i + 1].at);
        }
        path.lineTo(toEdge(knots.back(), 0.5));
        return;
    }
    path.lineTo(toEdge(knots.back(), 0.5));
    path.lineTo(knots.back().at);
    for (std::size_t i = n - 1; i > 0; --i) {
        const double third = (knots[i].at.y() - knots[i - 1].at.y()) / 3;
        path.cubicTo(control(knots[i], -third), control(knots[i - 1], third), knots[i - 1].at);
    }
    path.lineTo(toEdge(knots.front(), -0.5));
}

QPainterPath drawnBarOutline() {
    // Clockwise from the top-left corner: the top edge, the right end down, the bottom edge
    // and the left end up.
    QPainterPath outline;
    appendEnd(outline, endKnots(rightFieldRun, true), false);
    appendEnd(outline, endKnots(leftFieldRun, false), true);
    outline.closeSubpath();
    return outline;
}

// Qt's PDF writer gives a filled path's points in page units, nine digits each and different
// on every label: on a sheet they were most of the bytes and of the time compressing them. A
// path drawn with a plain pen it gives in the painter's own units under one matrix, the same on
// every label, so the compression takes each label's bar as a copy of the one before. The pen
// is the bar's own colour and a hundredth of a pixel wide: the bar grows by 0.003 mm, far less
// than a dot of any printer. The points are given in 64ths of a pixel, the units of the label's
// texts, whole numbers that the writer gives in a few digits instead of nine.
constexpr double hairlinePixels = 0.01;

QPainterPath outlineInPdfUnits() {
    QPainterPath finer =
        QTransform::fromScale(pdf_units::perPixel, pdf_units::perPixel).map(printedBarOutline());
    for (int i = 0; i < finer.elementCount(); ++i) {
        const QPainterPath::Element point = finer.elementAt(i);
        finer.setElementPositionAt(i, std::round(point.x), std::round(point.y));
    }
    return finer;
}

// From here on the shapes are filled with `colour`; outlined with it too, when they are curves.
// Rectangles go without a pen: readers widen a hairline to a device pixel, which would spill
// a stripe's colour into the next pixel column at 96 dpi.
void useColour(QPainter& painter, QRgb colour, bool outlined) {
    painter.setBrush(QColor::fromRgb(colour));
    if (outlined) {
        painter.setPen(QPen(QColor::fromRgb(colour), hairlinePixels * pdf_units::perPixel,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setPen(Qt::NoPen);
    }
}

QRectF inPdfUnits(const QRectF& pixels) {
    return {pixels.topLeft() * pdf_units::perPixel, pixels.size() * pdf_units::perPixel};
}

} // namespace

QPainterPath barOutline() {
    // Worked out once: every label of a sheet draws it.
    static const QPainterPath outline = drawnBarOutline();
    return outline;
}

QPainterPath printedBarOutline() {
    static const QPainterPath outline =
        fittedBarOutline(width, height, fittedEnd(leftFieldRun), fittedEnd(rightFieldRun));
    return outline;
}

void paintBackground(QPainter& painter, int index, Field field) {
    const QRgb bar = barColours.at(static_cast<std::size_t>(index));
    painter.save();
    if (pdf_units::writesPdf(painter)) {
        painter.scale(1.0 / pdf_units::perPixel, 1.0 / pdf_units::perPixel);
        paintPdfBackground(painter, index, field);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    if (field == Field::Painted) {
        painter.fillRect(QRectF(0, 0, width, height), QColor::fromRgb(fieldColour));
    }
    painter.setBrush(QColor::fromRgb(bar));
    painter.drawPath(barOutline());
    for (const ColumnSpan& stripe : stripeColumns) {
        painter.fillRect(QRectF(stripe.first, 0, stripe.last - stripe.first + 1, height),
                         QColor::fromRgb(stripeColour));
    }
    painter.fillRect(QRectF(speckX, speckY, 1, 1), QColor::fromRgb(speckColour));
    painter.restore();
}

void paintPdfBackground(QPainter& painter, int index, Field field) {
    static const QPainterPath outline = outlineInPdfUnits();
    static const std::array<QRectF, stripeColumns.size()> stripes = [] {
        std::array<QRectF, stripeColumns.size()> rects;
        std::transform(stripeColumns.begin(), stripeColumns.end(), rects.begin(),
                       [](const ColumnSpan& stripe) {
                           return inPdfUnits(
                               QRectF(stripe.first, 0, stripe.last - stripe.first + 1, height));
                       });
        return rects;
    }();
    painter.save();
    if (field == Field::Painted) {
        useColour(painter, fieldColour, false);
        painter.drawRect(inPdfUnits(QRectF(0, 0, width, height)));
    }
    useColour(painter, barColours.at(static_cast<std::size_t>(index)), true);
    painter.drawPath(outline);
    useColour(painter, stripeColour, false);
    painter.drawRects(stripes.data(), static_cast<int>(stripes.size()));
    useColour(painter, speckColour, false);
    painter.drawRect(inPdfUnits(QRectF(speckX, speckY, 1, 1)));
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
