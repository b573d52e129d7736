#include "page_painter.h"

#include <background_shape.h>
#include <vector_label.h>

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace label {

namespace {

constexpr double markWidthMm = 0.1;

} // namespace

QRectF labelPlace(const SheetRequest& request, const SheetCell& cell) {
    const double margin = request.layouts.at(cell.layout).markupMargin;
    const QRectF room = cell.rect.adjusted(margin, margin, -margin, -margin);
    const double aspect = naturalWidthMm / naturalHeightMm;
    const double roomAspect = room.width() / room.height();
    if (std::abs(roomAspect - aspect) <= 1e-9 * aspect) {
        return room;
    }
    const double scale = std::min(room.width() / naturalWidthMm, room.height() / naturalHeightMm);
    QRectF place(QPointF(), QSizeF(naturalWidthMm * scale, naturalHeightMm * scale));
    place.moveCenter(room.center());
    return place;
}

void paintCell(QPainter& painter, const SheetRequest& request, const SheetCell& cell,
               int background, const LabelTexts& texts) {
    const QRectF place = labelPlace(request, cell);
    painter.save();
    painter.translate(place.topLeft());
    painter.scale(place.width() / background::width, place.height() / background::height);
    paintLabel(painter, background, texts);
    painter.restore();
    if (!request.cropMarks && !request.outline) {
        return;
    }
    painter.save();
    painter.setPen(QPen(Qt::black, markWidthMm, Qt::SolidLine, Qt::FlatCap));
    if (request.cropMarks) {
        painter.drawLines(cropMarks(request.layouts.at(cell.layout), request.page, cell.column,
                                    cell.row, request.offset));
    }
    if (request.outline) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.rect);
    }
    painter.restore();
}

void paintPage(QPainter& painter, const SheetRequest& request, const std::vector<SheetCell>& cells,
               const std::vector<PageLabel>& labels) {
    for (const PageLabel& label : labels) {
        paintCell(painter, request, cells.at(static_cast<std::size_t>(label.cell)),
                  label.background, label.texts);
    }
}

} // namespace label
