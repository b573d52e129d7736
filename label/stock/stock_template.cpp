#include "stock_template.h"

namespace label::stock {

int StockTemplate::perSheet() const {
    int cells = 0;
    for (const StockLayout& layout : layouts) {
        cells += layout.cells();
    }
    return cells;
}

} // namespace label::stock
