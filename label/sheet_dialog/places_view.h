#pragma once

#include <QListView>
#include <QTransform>

namespace label {

class PlacesModel;

// The page of the chosen stock as it will print, each place an item: the labels drawn by the
// sheet library's page painter at the view's scale, every place numbered, used places greyed.
// A click, or Space on the current place, marks it used or free; the arrows move between
// places as they lie on the page. A list view underneath, whose places a screen reader reads
// as the items of a list; the geometry is all its own.
class PlacesView final : public QListView {
    Q_OBJECT

public:
    explicit PlacesView(QWidget* parent = nullptr);

    void setPlaces(PlacesModel* places);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    QSize sizeHint() const override;

signals:
    // Delete on the current place.
    void removeRequested(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex& /*index*/) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Millimetres of the page to pixels of the viewport: the whole page, centred.
    QTransform pageToView() const;
    QRectF cellOf(int row) const;

    PlacesModel* places_ = nullptr;
};

} // namespace label
