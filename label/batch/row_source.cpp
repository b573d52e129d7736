/*
 * Opens CSV input and turns it into a lazy stream of label orders. openCsv yields the file with
 * its name and size, source() makes its descriptor readable, and readRows checks the header at
 * once but parses each record only when next is called. Failures come back as messages in the
 * variants.
 */
#include "label/batch/row_source.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace label::batch {

std::variant<BatchRows, QString> readRows(CsvReader::Source input, OutputColumn output,
                                          const CsvReading& reading) {
    // Shared because both closures returned below use the one reader, and it must outlive this
    // call.
    auto reader = std::make_shared<CsvReader>(std::move(input), CsvLimits{}, reading.encoding);
    std::variant<CsvHeader, QString> header = readHeader(*reader, output, reading);
    if (const auto* problem = std::get_if<QString>(&header)) {
        return *problem;
    }
    // Built before the closure's capture moves the header away; swapping the two would read a
    // moved-from header.
    RowError ignored{std::get<CsvHeader>(header).line,
                     ignoredColumnsWarning(std::get<CsvHeader>(header))};
    return BatchRows{
        [reader, header = std::get<CsvHeader>(std::move(header)), leftOut = reading.leftOut,
         ended = false]() mutable -> std::optional<BatchRow> {
            // Set once the reader gives no record, so after a read failure its error is handed out
            // once and the next call returns nothing.
            if (ended) {
                return std::nullopt;
            }
            std::optional<CsvRecord> record = reader->next();
            if (!record) {
                ended = true;
                if (reader->failure().isEmpty()) {
                    return std::nullopt;
                }
                return RowError{reader->line(), reader->failure()};
            }
            std::variant<LabelOrder, QString> order = orderFrom(*record, header, leftOut);
            if (auto* problem = std::get_if<QString>(&order)) {
                return RowError{record->line, std::move(*problem)};
            }
            return std::get<LabelOrder>(std::move(order));
        },
        [reader] { return reader->bytesRead(); }, std::move(ignored)};
}

CsvReader::Source CsvInput::source(const InputStop* stop) const {
    return readDescriptor(file->handle(), stop);
}

std::variant<CsvInput, QString> openCsv(const QString& path) {
    CsvInput input;
    input.file = std::make_unique<QFile>();
    input.standardInput = path == u"-";
    // The comma operator sets the name before opening; standard input has no name to set.
    const bool opened = input.standardInput ? input.file->open(stdin, QIODevice::ReadOnly)
                                            : (input.file->setFileName(path),
                                               input.file->open(QIODevice::ReadOnly));
    if (!opened) {
        return QCoreApplication::translate(
                   "RowSource",
                   "cannot open the CSV file '%1' (%2); check its name and permissions")
            .arg(path, input.file->errorString());
    }
    // A pipe has no length to ask for, so -1 keeps it apart from an empty file, whose size is 0.
    input.size = input.file->isSequential() ? -1 : input.file->size();
    input.shownName =
        input.standardInput ? QCoreApplication::translate("RowSource", "(standard input)") : path;
    return input;
}

} // namespace label::batch
