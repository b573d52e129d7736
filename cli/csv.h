#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace cli {

struct CsvRecord {
    int line = 0; // physical line on which the record starts, counting from 1
    QStringList fields;
    QString error; // why the record could not be read; empty when it could
};

// Reads comma-separated records as RFC 4180 writes them, and as spreadsheets do in practice: a
// leading byte-order mark is dropped, LF or CR alone ends a record like CR LF, and empty lines
// are no records. A line break inside a quoted field becomes CR LF, the label's line break.
// A malformed record is kept with its error so the caller can name its line and go on.
std::vector<CsvRecord> parseCsv(QStringView text);

} // namespace cli
