#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// One commercial sheet of labels as plain sizes, every length in millimetres from the page's
// top-left corner.
namespace label::stock {

// A grid of equal cells: columns across, rows down, the first cell's top-left corner and the
// pitch from one cell to the next.
struct StockLayout {
    int columns = 1;
    int rows = 1;
    QPointF firstCell;
    double across = 0; // horizontal pitch
    double down = 0;   // vertical pitch

    // Wide enough for any two counts, so that a count read from a file or an option is checked,
    // not wrapped round.
    qint64 cells() const { return qint64{columns} * rows; }
    bool operator==(const StockLayout&) const = default;
};

struct StockTemplate {
    QString brand;
    QString part;
    QString description;
    QString pageName; // "A4", "US-Letter", "Other"
    QSizeF page;
    QSizeF cell;             // one label
    double round = 0;        // corner radius
    double markupMargin = 0; // kept free of artwork inside each label
    QList<StockLayout> layouts;
    // What reading the template passed over, each in words for the user: nothing that a
    // sheet needs, such as a malformed corner radius.
    QStringList warnings;

    QString name() const { return brand + QLatin1Char(':') + part; }
    // Cells of all layouts, layout by layout; held below 2^62 however many a file claims.
    qint64 perSheet() const;
};

// What keeps the labels of a sheet from printing, as the template files and the sheet files
// alike are checked: a label too small to see, or a pitch short of the label in a direction
// that has more than one of them, so that the labels would print on top of each other.
struct CellProblem {
    bool atPitch = false; // the pitch is at fault rather than the label's size
    QString message;
};
std::optional<CellProblem> cellProblem(const StockTemplate& stock);

} // namespace label::stock
