#pragma once

#include "label/batch/csv.h"
#include "label/batch/csv_schema.h"
#include "label/batch/label_order.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// Where the rows of every output come from: a CSV file or standard input, opened one way for
// bitmaps and sheets alike, so that both name it, measure it and report on it the same.
namespace label::batch {

struct RowError {
    qint64 line = 0;
    QString message;
};

// One row of a CSV file: what to draw, or why its row cannot be drawn.
using BatchRow = std::variant<LabelOrder, RowError>;

// The rows of a CSV file in the file's order, read one at a time as they are asked for.
struct BatchRows {
    // The next row, nothing once they are all given. Input that cannot be read on ends the
    // rows with one error saying why.
    std::function<std::optional<BatchRow>()> next;
    // How much of the input has been read, for progress.
    std::function<qint64()> bytesRead;
    // The header's columns that no label takes, said once before the rows; empty when none.
    RowError ignoredColumns{};
};

// Reads the header row, which names the columns, unless the reading gives them: a column left
// out takes what the command line would (an empty text, or the editor's with --editor-texts;
// background 0); output must be there unless it is ignored. The message, when the header cannot
// be used, says why.
std::variant<BatchRows, QString> readRows(CsvReader::Source input, OutputColumn output,
                                          const CsvReading& reading);

// A CSV file opened for reading: a path, or "-" for standard input.
struct CsvInput {
    std::unique_ptr<QFile> file;
    QString shownName; // in messages: the path as given, or "(standard input)"
    qint64 size = -1;  // its length when known, for the share of it read
    bool standardInput = false;

    // Its bytes, given up once `stop` is stopped.
    CsvReader::Source source(const InputStop* stop = nullptr) const;
};

// The file opened, or the message of a usage error saying why it could not be.
std::variant<CsvInput, QString> openCsv(const QString& path);

} // namespace label::batch
