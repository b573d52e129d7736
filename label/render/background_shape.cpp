#include "background_shape.h"

#include <QPainter>
#include <QPolygonF>

namespace label::background {

namespace {

// Drops the corners that lie on a straight line between their neighbours: the same outline in
// fewer points, which is most of a label's size in a PDF.
QPolygonF withoutStraightCorners(const QPolygonF& corners) {
    QPolygonF kept;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QPointF before = corners[(i + corners.size() - 1) % corners.size()];
        const QPointF here = corners[i];
        const QPointF after = corners[(i + 1) % corners.size()];
        const QPointF in = here - before;
        const QPointF out = after - here;
        // Exact: every coordinate is a whole or half pixel.
        if (in.x() * out.y() - in.y() * out.x() != 0.0) {
            kept << here;
        }
    }
    return kept;
}

} // namespace

QPainterPath barOutline() {
    QPolygonF corners;
    // Clockwise from the top-left corner of the top row's bar.
    corners << QPointF(leftFieldRun.front(), 0.0);
    corners << QPointF(width - rightFieldRun.front(), 0.0);
    for (int y = 0; y < height; ++y) {
        corners << QPointF(width - rightFieldRun[static_cast<std::size_t>(y)], y + 0.5);
    }
    corners << QPointF(width - rightFieldRun.back(), height);
    corners << QPointF(leftFieldRun.back(), height);
    for (int y = height - 1; y >= 0; --y) {
        corners << QPointF(leftFieldRun[static_cast<std::size_t>(y)], y + 0.5);
    }
    QPainterPath outline;
    outline.addPolygon(withoutStraightCorners(corners));
    outline.closeSubpath();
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
