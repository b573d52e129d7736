#pragma once

#include "label/batch/csv.h"
#include "label/batch/label_order.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace label::batch {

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

// The column a name in a header or on the command line means, letter case ignored; null for
// none.
const CsvColumn* columnNamed(const QString& name);

// A spreadsheet's own header for one column (--column KEY=HEADER), as written.
struct HeaderName {
    const CsvColumn* column = nullptr;
    QString header;
};

// --column's values read, or why one cannot be used: no KEY=HEADER, an unknown key, a key given
// twice, two keys for one header.
std::variant<std::vector<HeaderName>, QString> headerNames(const QStringList& values);

// The columns of a file without a header, in their order, null for a field that is skipped
// (--columns number,line1,,line2); or why the list cannot be used.
std::variant<std::vector<const CsvColumn*>, QString> fixedColumns(const QString& list);

// How a CSV file's rows are read: the character set of its bytes, which field is which column,
// and the texts of the columns it does not have.
struct CsvReading {
    QByteArray encoding{};                 // as knownEncoding gave it; empty for UTF-8
    label::LabelTexts leftOut{};           // textsLeftOut(): empty unless --editor-texts
    std::vector<HeaderName> headerNames{}; // --column: they win over a column of the same name
    // --columns: the file has no header, its first line is a row.
    std::optional<std::vector<const CsvColumn*>> fixedColumns{};
    bool strict = false; // --strict: a column no label takes refuses the file
};

// The columns a file's header names, each with its field's index.
struct CsvHeader {
    std::vector<std::pair<const CsvColumn*, qsizetype>> columns;
    qsizetype fields = 0;     // in every row
    bool fromOptions = false; // --columns gave them: the file has no header
    qint64 line = 1;          // the header's
    QStringList ignored;      // the header's names no column takes, as written, each once
};

// The header, read first unless the reading fixes the columns, or why the file cannot be used:
// a column named twice, a --column header the file lacks, no output column where one is
// required, with --strict a name that is no column.
std::variant<CsvHeader, QString> readHeader(CsvReader& reader, OutputColumn output,
                                            const CsvReading& reading);

// The warning, once for the file, that the header's columns no label takes are left out; empty
// when every column is taken.
QString ignoredColumnsWarning(const CsvHeader& header);

// A row's label: a text column left out takes `leftOut`'s text, as the command line does for an
// option not given; a missing background column is background 0. An empty cell is an empty
// text. The message, when the row cannot be used, says why.
std::variant<LabelOrder, QString> orderFrom(const CsvRecord& record, const CsvHeader& header,
                                            const label::LabelTexts& leftOut);

} // namespace label::batch
