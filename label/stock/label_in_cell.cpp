/*
 * Works out the greatest width the label can have lying each way, takes the better of the two and
 * centres the resulting box in the cell.
 */
#include "label_in_cell.h"

#include <algorithm>

namespace label::stock {

LabelInCell labelInCell(QSizeF cell, double markupMargin, double aspect, bool mayTurn) {
    const QRectF room(markupMargin, markupMargin, cell.width() - 2 * markupMargin,
                      cell.height() - 2 * markupMargin);
    if (room.width() <= 0 || room.height() <= 0) {
        return {};
    }
    // The label's own width, lying as it is or turned.
    const double upright = std::min(room.width(), room.height() * aspect);
    // For aspect 2 in a 50 by 100 cell without margin, upright gives 50 and turned 100, so the box
    // is 50 wide and 100 high.
    const double turned = std::min(room.height(), room.width() * aspect);
    LabelInCell placed;
    // A tie stays upright.
    placed.turned = mayTurn && turned > upright;
    const double width = placed.turned ? turned : upright;
    QSizeF lying(width, width / aspect);
    if (placed.turned) {
        lying.transpose();
    }
    placed.box = QRectF(room.center() - QPointF(lying.width() / 2, lying.height() / 2), lying);
    return placed;
}

} // namespace label::stock
