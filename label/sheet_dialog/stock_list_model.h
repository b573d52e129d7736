#pragma once

#include "label/sheet_dialog/stock_choices.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

#include <vector>

namespace label {

// The stock to choose from, one row a choice.
class StockListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1 };

    explicit StockListModel(std::vector<StockChoice> choices, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const StockChoice& choice(int row) const { return choices_.at(static_cast<std::size_t>(row)); }
    // -1 when no choice has that key.
    int rowOf(const QString& key) const;

private:
    std::vector<StockChoice> choices_;
};

// The choices a search leaves: every word typed is in the entry's brand, part, description or
// their Japanese words (matchesStock()).
class StockFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit StockFilterModel(QObject* parent = nullptr);

    void setQuery(const QString& query);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString query_;
};

} // namespace label
