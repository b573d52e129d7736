#pragma once

#include "label/sheet/sheet_request.h"
#include "label/sheet_dialog/sheet_places.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace label {

// The places of one page of the chosen stock, one row a place in the order labels fill them:
// its number, whether it is used, and the label it will hold when printed, a composed one or a
// copy of the window's label.
class PlacesModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        UsedRole = Qt::UserRole + 1, // bool
        CellRole,                    // QRectF, millimetres on the page
        ComposedRole,                // bool: a label of the composed sheet is there
    };

    explicit PlacesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // A new stock: its page and the places as the user has them.
    void setSheet(const SheetRequest& request, const SheetPlaces& places);
    void setPlaces(const SheetPlaces& places);
    // The label copied into the free places when no sheet is composed, and how many copies.
    void setCopies(const DrawnLabel& drawn, int copies);

    const SheetRequest& request() const { return request_; }
    const std::vector<SheetCell>& cells() const { return cells_; }
    const SheetPlaces& places() const { return places_; }
    // The label printed at the place, if any.
    std::optional<DrawnLabel> labelAt(int place) const;

    // Marks the row's place used or free (a composed place stays).
    void toggle(int row);

signals:
    // The user marked a place used or free.
    void placesEdited();

private:
    void changedAll();

    SheetRequest request_;
    std::vector<SheetCell> cells_;
    SheetPlaces places_;
    DrawnLabel copy_;
    std::vector<int> copyPlaces_;
    int copies_ = 1;
};

// What a screen reader says of a place: its number and its state.
QString placeText(int place, bool used, const std::optional<DrawnLabel>& label, bool composed);

} // namespace label
