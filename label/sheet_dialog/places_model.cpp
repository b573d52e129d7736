/*
 * Serves the places of one page to views as a flat list, in which row r is place r + 1. Its state
 * has to agree in three parts: the cells of the request, the places as the user has them, and the
 * free places that copies would fill. The last part is derived, so setSheet(), setPlaces() and
 * setCopies() each work it out anew.
 */
#include "label/sheet_dialog/places_model.h"

#include <QRectF>

#include <algorithm>

namespace label {

namespace {

QString labelInWords(const DrawnLabel& drawn) {
    QStringList texts;
    for (const QString& text : drawn.texts) {
        // Line breaks and runs of spaces shrink to one space, and a text that is then empty is
        // left out, so the label reads as one line.
        if (const QString shown = text.simplified(); !shown.isEmpty()) {
            texts << shown;
        }
    }
    return texts.join(u' ');
}

} // namespace

QString placeText(int place, bool used, const std::optional<DrawnLabel>& label, bool composed) {
    QString state;
    // Used is tested first, so a used place reads as used even if a label is passed with it. A
    // label that is not composed is a copy and is told as a position to print, without its texts.
    if (used) {
        state = QStringLiteral("使用済み");
    } else if (label && composed) {
        state = QStringLiteral("追加したラベル「%1」").arg(labelInWords(*label));
    } else if (label) {
        state = QStringLiteral("印刷する位置");
    } else {
        state = QStringLiteral("空き");
    }
    return QStringLiteral("%1 番、%2").arg(place).arg(state);
}

PlacesModel::PlacesModel(QObject* parent) : QAbstractListModel(parent) {}

int PlacesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

QVariant PlacesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int place = index.row() + 1;
    const bool used = places_.used.contains(place);
    const bool composed = places_.composed.contains(place);
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(place);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return placeText(place, used, labelAt(place), composed);
    case UsedRole:
        return used;
    case ComposedRole:
        return composed;
    case CellRole:
        return cells_.at(static_cast<std::size_t>(index.row())).rect;
    default:
        return {};
    }
}

void PlacesModel::setSheet(const SheetRequest& request, const SheetPlaces& places) {
    beginResetModel();
    request_ = request;
    // A request with a problem gives no cells and so a model without rows.
    cells_ = requestProblem(request) ? std::vector<SheetCell>{} : pageCells(request);
    places_ = places;
    // The count comes from the cells and not from the caller, so that place numbers and rows
    // cannot drift apart.
    places_.count = static_cast<int>(cells_.size());
    copyPlaces_ = placesTakenOnFirstPage(places_, copies_);
    endResetModel();
}

void PlacesModel::setPlaces(const SheetPlaces& places) {
    places_ = places;
    places_.count = static_cast<int>(cells_.size());
    changedAll();
}

void PlacesModel::setCopies(const DrawnLabel& drawn, int copies) {
    copy_ = drawn;
    copies_ = copies;
    changedAll();
}

std::optional<DrawnLabel> PlacesModel::labelAt(int place) const {
    // One composed label switches the whole page over: a place without one then holds nothing, not
    // a copy.
    if (!places_.composed.empty()) {
        if (const auto found = places_.composed.find(place); found != places_.composed.end()) {
            return found->second;
        }
        return std::nullopt;
    }
    if (std::find(copyPlaces_.begin(), copyPlaces_.end(), place) != copyPlaces_.end()) {
        return copy_;
    }
    return std::nullopt;
}

void PlacesModel::toggle(int row) {
    const SheetPlaces next = toggled(places_, row + 1);
    // A composed place comes back unchanged; returning here keeps placesEdited() from announcing
    // an edit that did not happen.
    if (next == places_) {
        return;
    }
    setPlaces(next);
    emit placesEdited();
}

void PlacesModel::changedAll() {
    copyPlaces_ = placesTakenOnFirstPage(places_, copies_);
    // Without rows the last index would be that of row -1, which is no valid range to announce.
    if (!cells_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

} // namespace label
