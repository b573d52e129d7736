/*
 * Shows a page to scale inside a list view whose geometry it replaces. pageToView() maps
 * millimetres to viewport pixels and cellOf() applies it to one cell; hit testing, selection and
 * painting all go through that mapping, so a click lands on the place that is drawn there. The
 * mapping is worked out at each call, so a resize leaves no stale layout behind. Marks are not
 * kept here: a click or Space goes to the model's toggle(), while a removal is just signalled to
 * the owner.
 */
#include "label/sheet_dialog/places_view.h"

#include "label/sheet/page_painter.h"
#include "label/sheet_dialog/places_model.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace label {

namespace {

constexpr int pageMargin = 8; // pixels round the page, so its edge shows

QPointF centreOf(const QRectF& rect) {
    return rect.center();
}

std::vector<PageLabel> labelsOf(const PlacesModel& places) {
    std::vector<PageLabel> labels;
    for (int row = 0; row < places.rowCount(); ++row) {
        // labelAt() counts places from 1, but the label carries the row, which counts from 0 as
        // cells() does.
        if (const std::optional<DrawnLabel> drawn = places.labelAt(row + 1)) {
            labels.push_back({row, drawn->background, drawn->texts});
        }
    }
    return labels;
}

} // namespace

PlacesView::PlacesView(QWidget* parent) : QListView(parent) {
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // The page is fitted to the viewport, so there is nothing to scroll, and a bar would take room
    // from the page.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The base class finds the clicked index through indexAt(), so a click beside the places
    // toggles nothing.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (places_ != nullptr && index.isValid()) {
            places_->toggle(index.row());
        }
    });
}

// Keeps the typed pointer beside the base class's model, because the geometry needs request() and
// cells(). The view does not own the model. setModel() also installs a new selection model, so
// connections to selectionModel() have to be made after this call.
void PlacesView::setPlaces(PlacesModel* places) {
    places_ = places;
    setModel(places);
}

QTransform PlacesView::pageToView() const {
    if (places_ == nullptr) {
        return {};
    }
    const QSizeF page = places_->request().page;
    const QRectF room =
        QRectF(viewport()->rect()).adjusted(pageMargin, pageMargin, -pageMargin, -pageMargin);
    // A page without size or a viewport smaller than the margins would give a zero or negative
    // scale; the identity is returned instead.
    if (page.isEmpty() || room.isEmpty()) {
        return {};
    }
    // The tighter side sets the scale. A page of 210 by 297 mm in a viewport of 260 by 360 has
    // room for 244 by 344 pixels: 244 / 210 is 1.162 and 344 / 297 is 1.158, so 1.158 is taken.
    // The page is then 243.2 pixels wide and its left edge lies at about 8.4.
    const double scale = std::min(room.width() / page.width(), room.height() / page.height());
    const QPointF corner(room.left() + (room.width() - page.width() * scale) / 2,
                         room.top() + (room.height() - page.height() * scale) / 2);
    // A point is scaled first and shifted afterwards, so the corner stays in pixels.
    return QTransform::fromTranslate(corner.x(), corner.y()).scale(scale, scale);
}

// Needs a model and a row within cells(): the pointer is not tested here, and at() throws past the
// end.
QRectF PlacesView::cellOf(int row) const {
    return pageToView().mapRect(places_->cells().at(static_cast<std::size_t>(row)).rect);
}

QRect PlacesView::visualRect(const QModelIndex& index) const {
    if (places_ == nullptr || !index.isValid() || index.row() >= places_->rowCount()) {
        return {};
    }
    // Rounds outwards to whole pixels, so that the partly covered pixels at the cell's edge belong
    // to the place.
    return cellOf(index.row()).toAlignedRect();
}

void PlacesView::scrollTo(const QModelIndex& /*index*/, ScrollHint /*hint*/) {
    // The whole page is always in view.
}

QModelIndex PlacesView::indexAt(const QPoint& point) const {
    if (places_ == nullptr) {
        return {};
    }
    for (int row = 0; row < places_->rowCount(); ++row) {
        if (cellOf(row).contains(point)) {
            return places_->index(row);
        }
    }
    return {};
}

QSize PlacesView::sizeHint() const {
    return {260, 360};
}

QModelIndex PlacesView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers /*modifiers*/) {
    if (places_ == nullptr || places_->rowCount() == 0) {
        return {};
    }
    const int last = places_->rowCount() - 1;
    const QModelIndex current = currentIndex();
    // With no current place, whichever key was pressed leads to the first one.
    if (!current.isValid()) {
        return places_->index(0);
    }
    const int row = current.row();
    switch (cursorAction) {
    case MoveHome:
    case MovePageUp:
        return places_->index(0);
    case MoveEnd:
    case MovePageDown:
        return places_->index(last);
    case MoveLeft:
    case MovePrevious:
        return places_->index(std::max(row - 1, 0));
    case MoveRight:
    case MoveNext:
        return places_->index(std::min(row + 1, last));
    case MoveUp:
    case MoveDown:
        break;
    }
    // Up and down go to the nearest place above or below as the places lie, whatever grid
    // holds them; sideways distance counts more, so a column is followed where there is one.
    const double direction = cursorAction == MoveDown ? 1 : -1;
    const QPointF from = centreOf(places_->cells().at(static_cast<std::size_t>(row)).rect);
    // Starts at the current row, so the cursor stays where it is when nothing lies in that
    // direction.
    int best = row;
    double bestCost = std::numeric_limits<double>::max();
    for (int other = 0; other <= last; ++other) {
        const QPointF to = centreOf(places_->cells().at(static_cast<std::size_t>(other)).rect);
        // Positive in the direction of travel, whether up or down, so the test below drops both
        // the places behind and those level with the current one.
        const double down = (to.y() - from.y()) * direction;
        if (down <= sameRowMm) {
            continue;
        }
        // Going down from a centre at (50, 20), a place at (50, 60) costs 40, while a nearer one
        // at (60, 40) costs 20 + 4 * 10 = 60, so the column is kept. On equal cost the place that
        // is filled earlier wins.
        const double cost = down + 4 * std::abs(to.x() - from.x());
        if (cost < bestCost) {
            bestCost = cost;
            best = other;
        }
    }
    return places_->index(best);
}

// Applies the command to the first place the rectangle touches and stops there, in keeping with
// single selection. If it touches none, the selection is left as it was.
void PlacesView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (places_ == nullptr) {
        return;
    }
    for (int row = 0; row < places_->rowCount(); ++row) {
        if (cellOf(row).intersects(rect)) {
            selectionModel()->select(places_->index(row), command);
            return;
        }
    }
}

QRegion PlacesView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QModelIndex& index : selection.indexes()) {
        // Grown beyond the cell because the focus frame is drawn outside it.
        region += visualRect(index).adjusted(-3, -3, 3, 3);
    }
    return region;
}

// Paints from back to front: the page and its labels under the page transform, in millimetres,
// then outlines, tags and frames in pixels. The restore() between the two keeps line widths and
// numbers from being scaled with the page.
void PlacesView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().mid());
    if (places_ == nullptr || places_->request().page.isEmpty()) {
        return;
    }
    const QTransform toView = pageToView();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.setTransform(toView);
    painter.fillRect(QRectF(QPointF(), places_->request().page), Qt::white);
    paintPage(painter, places_->request(), places_->cells(), labelsOf(*places_));
    painter.restore();

    QFont numbers = font();
    const double scale = toView.m11();
    // The shortest cell sets one number size for the page. At 25.4 mm and a scale of 1.158 it is
    // 29.4 pixels high, and 0.4 of that gives 11 pixels. Without cells the height counts as 0 and
    // the clamp gives 7.
    const double smallest = places_->cells().empty()
                                ? 0
                                : std::min_element(places_->cells().begin(), places_->cells().end(),
                                                   [](const SheetCell& a, const SheetCell& b) {
                                                       return a.rect.height() < b.rect.height();
                                                   })
                                      ->rect.height();
    numbers.setPixelSize(std::clamp(static_cast<int>(smallest * scale * 0.4), 7, 13));
    painter.setFont(numbers);
    const QColor outline = palette().color(QPalette::Dark);
    for (int row = 0; row < places_->rowCount(); ++row) {
        const QModelIndex index = places_->index(row);
        const QRectF cell = cellOf(row);
        if (index.data(PlacesModel::UsedRole).toBool()) {
            // Both layers are translucent, so a label painted below still shows through the grey
            // and the hatching.
            painter.fillRect(cell, QColor(96, 96, 96, 170));
            painter.fillRect(cell, QBrush(QColor(255, 255, 255, 110), Qt::BDiagPattern));
        }
        // Set again for each place, since the tag and the selection frame of the place before
        // leave another pen behind. Width 0 draws one pixel at any scale.
        painter.setPen(QPen(outline, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
        // The number on a small tag of its own, legible over any background.
        const QString number = index.data(Qt::DisplayRole).toString();
        const QRectF tag(cell.topLeft() + QPointF(2, 2),
                         QSizeF(painter.fontMetrics().horizontalAdvance(number) + 6,
                                painter.fontMetrics().height()));
        painter.fillRect(tag, QColor(255, 255, 255, 220));
        painter.setPen(Qt::black);
        painter.drawText(tag, Qt::AlignCenter, number);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            // Lies inside the cell, while the focus frame lies outside, so that a place can show
            // both.
            painter.drawRect(cell.adjusted(1, 1, -1, -1));
        }
    }
    // Drawn after the loop, or neighbouring cells would paint over the parts that reach into them.
    if (hasFocus() && currentIndex().isValid()) {
        QPen focus(palette().color(QPalette::Highlight), 3);
        painter.setPen(focus);
        painter.drawRect(cellOf(currentIndex().row()).adjusted(-2, -2, 2, 2));
    }
}

void PlacesView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Keys with a modifier, and all others not handled here, go on to the base class, which turns
    // the arrows into moveCursor() calls.
    if (places_ != nullptr && current.isValid() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Space) {
            places_->toggle(current.row());
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
            emit removeRequested(current);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void PlacesView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The list view tells a screen reader of the new current place.
    QListView::currentChanged(current, previous);
    // The focus frame reaches outside its cell, so the whole viewport is painted again and no rest
    // of the old frame stays.
    viewport()->update();
}

} // namespace label
