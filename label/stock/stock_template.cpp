#include "label/stock/stock_template.h"

#include <algorithm>

namespace label::stock {

qint64 StockTemplate::perSheet() const {
    // Each layout holds fewer than 2^62 cells, so no sum on the way can overflow.
    constexpr qint64 most = qint64{1} << 62;
    qint64 cells = 0;
    for (const StockLayout& layout : layouts) {
        cells = std::min(cells + layout.cells(), most);
    }
    return cells;
}

} // namespace label::stock
