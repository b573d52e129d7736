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

// How a CSV file's rows are read: the character set of its bytes, and the texts of the
// columns it does not have.
struct CsvReading {
    QByteArray encoding{};       // as knownEncoding gave it; empty for UTF-8
    label::LabelTexts leftOut{}; // textsLeftOut(): empty unless --editor-texts
};

// A row's label: a text column left out takes `leftOut`'s text, as the command line does for an
// option not given; a missing background column is background 0. An empty cell is an empty
// text. The message, when the row cannot be used, says why.
std::variant<LabelOrder, QString> orderFrom(const CsvRecord& record, const CsvHeader& header,
                                            const label::LabelTexts& leftOut);

} // namespace cli
