/*
 * Maps the columns of a CSV file to the parts of a label order. One static table gives each column
 * its header name and a function that stores a cell in the order. readHeader turns the reader's
 * first record into pairs of table entry and field index, and orderFrom walks those pairs for each
 * row after it. The header must therefore be read before any row is taken from the same reader.
 */
#include "csv_schema.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace cli {

namespace {

// The item is a template argument, so each instance is an ordinary function whose address fits
// CsvColumn::assign.
template <label::TextItem item> void setText(LabelOrder& order, const QString& value) {
    label::textOf(order.texts, item) = value;
}

QString knownColumns() {
    QStringList names;
    for (const CsvColumn& column : csvColumns()) {
        names << column.name;
    }
    return names.join(u',');
}

const CsvColumn* columnNamed(const QString& name) {
    for (const CsvColumn& column : csvColumns()) {
        if (name.compare(column.name, Qt::CaseInsensitive) == 0) {
            return &column;
        }
    }
    return nullptr;
}

std::variant<CsvHeader, QString> parseHeader(const CsvRecord& record, OutputColumn output) {
    if (!record.error.isEmpty()) {
        return QCoreApplication::translate("Batch", "cannot read line 1, the header: %1")
            .arg(record.error);
    }
    CsvHeader header;
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const QString name = record.fields[i].trimmed();
        const CsvColumn* column = columnNamed(name);
        if (column == nullptr) {
            return QCoreApplication::translate(
                       "Batch", "'%1' in the header is not a column name; the names are %2")
                .arg(name, knownColumns());
        }
        // Compared by table entry and not by spelling, so output and Output count as the same
        // column named twice.
        if (std::any_of(header.begin(), header.end(),
                        [&](const auto& known) { return known.first == column; })) {
            return QCoreApplication::translate(
                       "Batch", "'%1' appears twice in the header; name each column once")
                .arg(name);
        }
        header.emplace_back(column, i);
    }
    if (output == OutputColumn::Required &&
        std::none_of(header.begin(), header.end(),
                     [](const auto& known) { return known.first->isOutput; })) {
        return QCoreApplication::translate("Batch",
                                           "the header has no output column; add an output column "
                                           "naming the file to write");
    }
    return header;
}

} // namespace

const std::vector<CsvColumn>& csvColumns() {
    using label::TextItem;
    // Built on the first call and const from then on. The pointers in a CsvHeader lead into this
    // vector, so it must not grow or be rebuilt.
    static const std::vector<CsvColumn> columns{
        {QStringLiteral("background"),
         [](LabelOrder& order, const QString& value) { order.background = value; }},
        {itemKey(TextItem::Number), &setText<TextItem::Number>},
        {itemKey(TextItem::Line1), &setText<TextItem::Line1>},
        {itemKey(TextItem::Line2), &setText<TextItem::Line2>},
        {itemKey(TextItem::Line3), &setText<TextItem::Line3>},
        {QStringLiteral("output"),
         [](LabelOrder& order, const QString& value) { order.output = value; }, true},
    };
    return columns;
}

std::variant<CsvHeader, QString> readHeader(CsvReader& reader, OutputColumn output) {
    const std::optional<CsvRecord> first = reader.next();
    if (!first) {
        // No record can mean a failed read as well as an empty input, so the failure is looked at
        // first.
        if (!reader.failure().isEmpty()) {
            return reader.failure();
        }
        return QCoreApplication::translate("Batch",
                                           "the file has no header row; write column names such as "
                                           "%1 on line 1")
            .arg(knownColumns());
    }
    return parseHeader(*first, output);
}

std::variant<LabelOrder, QString> orderFrom(const CsvRecord& record, const CsvHeader& header,
                                            const label::LabelTexts& leftOut) {
    if (!record.error.isEmpty()) {
        return record.error;
    }
    // Keeps the indexing below in range: the header holds one pair per header field, so each index
    // is less than header.size().
    if (record.fields.size() != static_cast<qsizetype>(header.size())) {
        return QCoreApplication::translate(
                   "Batch", "the row has %1 fields; give it %2, as many as the header")
            .arg(record.fields.size())
            .arg(header.size());
    }
    LabelOrder order;
    order.line = record.line;
    // The defaults go in first, and the columns present then overwrite them, even with an empty
    // cell.
    order.texts = leftOut;
    for (const auto& [column, index] : header) {
        column->assign(order, record.fields[index]);
    }
    return order;
}

} // namespace cli
