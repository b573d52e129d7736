#pragma once

#include "print_options.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace cli {

// One place of a sheet, in millimetres from the page's top-left corner: the cell the stock
// gives it, the label in it and the marks to cut it by.
struct SheetPlace {
    QRectF cell;
    QRectF label;        // as it lies
    bool turned = false; // a quarter turn clockwise
    QList<QLineF> cropMarks;
};

// Every place of a sheet in the order labels fill them: across, then down; with a template of
// several layouts, layout by layout in the template's order.
class SheetPlaces {
public:
    explicit SheetPlaces(const SheetRequest& request);

    QSizeF page() const { return page_; }
    int perSheet() const { return static_cast<int>(places_.size()); }
    const SheetPlace& at(int place) const { return places_.at(static_cast<std::size_t>(place)); }

private:
    QSizeF page_;
    std::vector<SheetPlace> places_;
};

} // namespace cli
