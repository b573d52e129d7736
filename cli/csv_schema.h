#pragma once

#include "csv.h"
#include "label_order.h"

#include <QString>

#include <utility>
#include <variant>
#include <vector>

namespace cli {

// Whether the rows name a file each: labels laid out on sheets need none.
enum class OutputColumn { Required, Ignored };

// A column a CSV file may have: its name in the header and what its field sets in the row's
// label. A new column is one more entry in csvColumns().
struct CsvColumn {
    QString name;
    void (*assign)(LabelOrder& order, const QString& value);
    bool isOutput = false;
};

// Every column, in the order messages list them.
const std::vector<CsvColumn>& csvColumns();

// The columns a file's header names, each with its field's index.
using CsvHeader = std::vector<std::pair<const CsvColumn*, qsizetype>>;

// The header, read first, or why the file cannot be used: a name that is no column, a column
// named twice, no output column where one is required.
std::variant<CsvHeader, QString> readHeader(CsvReader& reader, OutputColumn output);

// A row's label: a column left out takes what the command line would (the editor's default
// text, background 0). The message, when the row cannot be used, says why.
std::variant<LabelOrder, QString> orderFrom(const CsvRecord& record, const CsvHeader& header);

} // namespace cli
