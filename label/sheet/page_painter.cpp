#include "label/sheet/page_painter.h"

#include "label/render/background_shape.h"
#include "label/render/pdf_units.h"
#include "label/stock/label_in_cell.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace label {

namespace {

constexpr double markWidthMm = 0.1;
constexpr double pictureDpi = 96;
constexpr double mmPerInch = 25.4;

// On a fine PDF the label's corner moves to the nearest whole device unit, so that every
// placement the label's drawing writes (each change of coordinates, its clip) is shorter.
void onWholeUnits(QPainter& painter) {
    // Rounding the world transform's shift lands on whole device units only if nothing else, such
    // as a window or viewport, is applied after it; otherwise the two transforms differ and the
    // place is left alone.
    if (!pdf_units::wholeUnitsFineEnough(painter) ||
        painter.combinedTransform() != painter.worldTransform()) {
        return;
    }
    // Scale and turn are kept, and the corner moves by at most half a unit each way.
    const QTransform placed = painter.worldTransform();
    painter.setWorldTransform(QTransform(placed.m11(), placed.m12(), placed.m21(), placed.m22(),
                                         std::round(placed.dx()), std::round(placed.dy())));
}

} // namespace

LabelPlace fittedLabel(const SheetRequest& request, const SheetCell& cell) {
    const double margin = request.layouts.at(cell.layout).markupMargin;
    const QRectF room = cell.rect.adjusted(margin, margin, -margin, -margin);
    const double aspect = naturalWidthMm / naturalHeightMm;
    const double roomAspect = room.width() / room.height();
    // The tolerance is relative, so rounding in the cell's size does not send a cell of the
    // label's own aspect through the general fitting.
    if (std::abs(roomAspect - aspect) <= 1e-9 * aspect) {
        return {room, false};
    }
    // The box comes back relative to the room's corner, hence the translation into page
    // coordinates.
    const stock::LabelInCell fitted = stock::labelInCell(room.size(), 0, aspect, request.mayTurn);
    return {fitted.box.translated(room.topLeft()), fitted.turned};
}

QRectF labelPlace(const SheetRequest& request, const SheetCell& cell) {
    return fittedLabel(request, cell).box;
}

namespace {

background::Field fieldOf(const SheetRequest& request) {
    return request.corners ? background::Field::Painted : background::Field::Unprinted;
}

// The cell's crop marks and outline, when the request asks for them.
void paintMarks(QPainter& painter, const SheetRequest& request, const SheetCell& cell) {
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
        const double round = request.layouts.at(cell.layout).round;
        const double radius =
            std::isfinite(round)
                ? std::clamp(round, 0.0, std::min(cell.rect.width(), cell.rect.height()) / 2)
                : 0.0;
        painter.drawRoundedRect(cell.rect, radius, radius);
    }
    painter.restore();
}

// The label in its cell as `paintLabel` draws it in the label's own coordinates, then the
// cell's marks.
template <typename PaintLabel>
void paintInCell(QPainter& painter, const SheetRequest& request, const SheetCell& cell,
                 PaintLabel&& paintLabel) {
    const LabelPlace fitted = fittedLabel(request, cell);
    const QRectF& place = fitted.box;
    painter.save();
    if (request.mirror) {
        // About the box's own middle, so that the mirrored label keeps its die-cut cell.
        painter.translate(2 * place.center().x(), 0);
        painter.scale(-1, 1);
    }
    if (fitted.turned) {
        // A quarter turn clockwise: the label's top faces the cell's right side.
        painter.translate(place.topRight());
        painter.rotate(90);
        painter.scale(place.height() / background::width, place.width() / background::height);
    } else {
        painter.translate(place.topLeft());
        painter.scale(place.width() / background::width, place.height() / background::height);
    }
    onWholeUnits(painter);
    paintLabel();
    painter.restore();
    paintMarks(painter, request, cell);
}

} // namespace

void paintCell(QPainter& painter, LabelPainter& labels, const SheetRequest& request,
               const SheetCell& cell, int background, const LabelTexts& texts) {
    paintInCell(painter, request, cell,
                [&] { labels.paint(painter, background, texts, fieldOf(request)); });
}

void paintCell(QPainter& painter, LabelPainter& labels, const SheetRequest& request,
               const SheetCell& cell, int background, const ShapedTexts& texts) {
    paintInCell(painter, request, cell,
                [&] { labels.paint(painter, background, texts, fieldOf(request)); });
}

void paintPicture(QPainter& painter, const SheetRequest& request, const SheetCell& cell,
                  const QImage& picture) {
    constexpr double mmPerPixel = mmPerInch / pictureDpi;
    painter.save();
    // Compressed without loss, so that the page holds the picture's exact pixels.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRectF(cell.rect.topLeft(),
                             QSizeF(picture.width() * mmPerPixel, picture.height() * mmPerPixel)),
                      picture);
    painter.restore();
    paintMarks(painter, request, cell);
}

void paintPage(QPainter& painter, const SheetRequest& request, const std::vector<SheetCell>& cells,
               const std::vector<PageLabel>& labels) {
    LabelPainter labelPainter;
    for (const PageLabel& label : labels) {
        // at() throws for a cell outside the page; a negative one becomes a huge index and throws
        // as well.
        paintCell(painter, labelPainter, request, cells.at(static_cast<std::size_t>(label.cell)),
                  label.background, label.texts);
    }
}

} // namespace label
