/*
 * Offers the stock choices as a flat Qt list and narrows them by a typed query through a proxy,
 * which leaves the decision on each row to matchesStock(). The list model's rows are source rows,
 * so a row of the filtered list has to be mapped back before it is passed to choice().
 */
#include "label/sheet_dialog/stock_list_model.h"

#include <utility>

namespace label {

StockListModel::StockListModel(std::vector<StockChoice> choices, QObject* parent)
    : QAbstractListModel(parent), choices_(std::move(choices)) {}

int StockListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(choices_.size());
}

QVariant StockListModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes of another model or out of range, for which choice() would throw.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const StockChoice& entry = choice(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return choiceLine(entry);
    case KeyRole:
        return entry.key;
    default:
        return {};
    }
}

int StockListModel::rowOf(const QString& key) const {
    for (std::size_t row = 0; row < choices_.size(); ++row) {
        if (choices_[row].key.compare(key, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

StockFilterModel::StockFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void StockFilterModel::setQuery(const QString& query) {
    query_ = query;
    invalidateRowsFilter();
}

bool StockFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const {
    const auto* stock = qobject_cast<const StockListModel*>(sourceModel());
    // Without a StockListModel as source there is nothing to match, so the row is let through.
    return stock == nullptr || matchesStock(stock->choice(sourceRow), query_);
}

} // namespace label
