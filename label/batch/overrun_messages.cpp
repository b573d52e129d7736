/*
 * Turns the measured overruns of a label's texts into sentences for the user. describeOverruns
 * walks the list once, gathers each run of neighbouring entries for the same item, has the helper
 * word each place, and joins them into one line per run. The wording depends on the item as well
 * as the side, because the number and the text lines have different neighbours.
 */
#include "label/batch/overrun_messages.h"

#include "label/batch/label_order.h"

#include <QCoreApplication>

namespace label::batch {

namespace {

// The same side means different things: 5 px off the left is "into the rounded end" for the number
// but "into the stripes" for other items. Top and bottom read alike for both.
QString where(const label::Overrun& overrun) {
    const bool number = overrun.item == label::TextItem::Number;
    switch (overrun.side) {
    case label::Side::Left:
        return number ? QCoreApplication::translate("OverrunMessages", "%1 px into the rounded end")
                            .arg(overrun.pixels)
                      : QCoreApplication::translate("OverrunMessages", "%1 px into the stripes")
                            .arg(overrun.pixels);
    case label::Side::Right:
        return number ? QCoreApplication::translate("OverrunMessages", "%1 px into the stripes")
                            .arg(overrun.pixels)
                      : QCoreApplication::translate("OverrunMessages", "%1 px past the bar")
                            .arg(overrun.pixels);
    case label::Side::Top:
        return QCoreApplication::translate("OverrunMessages", "%1 px above the bar")
            .arg(overrun.pixels);
    case label::Side::Bottom:
        return QCoreApplication::translate("OverrunMessages", "%1 px below the bar")
            .arg(overrun.pixels);
    }
    // Reached only by a side value outside the four cases, which yields an empty place.
    return {};
}

} // namespace

QStringList describeOverruns(const std::vector<label::Overrun>& overruns) {
    QStringList lines;
    for (auto first = overruns.begin(); first != overruns.end();) {
        auto last = first;
        QStringList places;
        // Only neighbours are merged: entries for Line1, Line1, Number give two lines, but Line1,
        // Number, Line1 give three. The first pass always matches, so last moves on and the outer
        // loop ends.
        while (last != overruns.end() && last->item == first->item) {
            places << where(*last);
            ++last;
        }
        //: Joins the places where one text runs off its room.
        const QString separator = QCoreApplication::translate("OverrunMessages", ", ");
        lines.push_back(QCoreApplication::translate("OverrunMessages", "%1 runs %2")
                            .arg(itemKey(first->item), places.join(separator)));
        first = last;
    }
    return lines;
}

} // namespace label::batch
