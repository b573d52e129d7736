/*
 * Pairs the fields of a CSV file with the table of known columns and turns each row into a
 * LabelOrder. The command line's lists are read by headerNames and fixedColumns, readHeader then
 * settles one CsvHeader for the file, and orderFrom applies that header to every row through the
 * function pointer each column carries. readHeader has to come before the rows, since it takes the
 * header record off the same reader. Columns are compared by address, which works because
 * csvColumns() builds its table once and hands out references to it. Input that is refused comes
 * back as the QString of a variant, worded for the user.
 */
#include "label/batch/csv_schema.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace label::batch {

namespace {

// CsvColumn::assign is a plain function pointer and cannot carry which item it is for, so the item
// is a template argument and each text item gets a function of its own.
template <label::TextItem item> void setText(LabelOrder& order, const QString& value) {
    label::textOf(order.texts, item) = value;
}

// A column for each text item, in the table's order.
template <std::size_t... index>
void addItemColumns(std::vector<CsvColumn>& columns, std::index_sequence<index...> /*items*/) {
    (columns.push_back(
         {itemKey(label::textItems[index].item), &setText<label::textItems[index].item>}),
     ...);
}

// The names joined as the user would type them in a header, in the table's order, so messages
// follow a new column without being edited.
QString knownColumns() {
    QStringList names;
    for (const CsvColumn& column : csvColumns()) {
        names << column.name;
    }
    return names.join(u',');
}

// A spreadsheet may put a byte-order mark, or spaces, around a name; the name is what is
// between them.
QString headerText(const QString& text) {
    // U+FEFF does not count as a space for QChar::isSpace, so it is tested separately.
    const auto isPadding = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
    // Both ends move inwards and never cross. A byte-order mark, a space, "line1" and a space are
    // 8 characters: from stops at 2, to at 7, and sliced(2, 5) is "line1". Text that is all
    // padding leaves from equal to to, which gives an empty name.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isPadding(text[from])) {
        ++from;
    }
    while (to > from && isPadding(text[to - 1])) {
        --to;
    }
    return text.sliced(from, to - from);
}

QString quoted(const QStringList& names) {
    QStringList shown;
    for (const QString& name : names) {
        shown << QStringLiteral("'%1'").arg(name);
    }
    return shown.join(QStringLiteral(", "));
}

// The match is exact, letter case included, unlike columnNamed: a --column header has to be
// written as the file writes it, apart from padding.
const CsvColumn* mappedTo(const std::vector<HeaderName>& names, const QString& header) {
    const auto named = std::find_if(names.begin(), names.end(),
                                    [&](const HeaderName& name) { return name.header == header; });
    return named == names.end() ? nullptr : named->column;
}

bool isMapped(const std::vector<HeaderName>& names, const CsvColumn* column) {
    return std::any_of(names.begin(), names.end(),
                       [&](const HeaderName& name) { return name.column == column; });
}

bool hasOutput(const CsvHeader& header) {
    // Columns without a field are never put into header.columns, so the pointer can be followed
    // without a null test.
    return std::any_of(header.columns.begin(), header.columns.end(),
                       [](const auto& known) { return known.first->isOutput; });
}

// The field's column: the one a --column names it for, else the column of its name unless a
// --column reads that column from elsewhere.
const CsvColumn* columnOfField(const QString& name, const CsvReading& reading) {
    // With --column line1=Room and the header "line1,Room", the field "Room" becomes line1. The
    // field "line1" finds its column already mapped and gets null, so it ends up among the ignored
    // names instead of clashing with "Room" as a second line1.
    if (const CsvColumn* mapped = mappedTo(reading.headerNames, name)) {
        return mapped;
    }
    const CsvColumn* column = columnNamed(name);
    return column != nullptr && isMapped(reading.headerNames, column) ? nullptr : column;
}

std::variant<CsvHeader, QString> parseHeader(const CsvRecord& record, OutputColumn output,
                                             const CsvReading& reading) {
    if (!record.error.isEmpty()) {
        return QCoreApplication::translate("CsvSchema", "cannot read line 1, the header: %1")
            .arg(record.error);
    }
    // One entry per field, unknown names included, so an index into names is also the field's
    // index in every row.
    QStringList names;
    for (const QString& field : record.fields) {
        names << headerText(field);
    }
    // Checked before any field is matched: a mapping whose header is absent would otherwise just
    // leave its column unread, and the labels would be made without it.
    for (const HeaderName& named : reading.headerNames) {
        if (!names.contains(named.header)) {
            return QCoreApplication::translate(
                       "CsvSchema",
                       "--column %1=%2: the header has no column '%2'; its names are %3")
                .arg(named.column->name, named.header, quoted(names));
        }
    }
    CsvHeader header;
    header.line = record.line;
    // Ignored fields count too, since the rows carry them as well.
    header.fields = names.size();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const CsvColumn* column = columnOfField(name, reading);
        if (column == nullptr) {
            // Unknown names may repeat without being refused; the list keeps one of each for the
            // messages.
            if (!header.ignored.contains(name)) {
                header.ignored << name;
            }
            continue;
        }
        // Compares the columns and not the spellings, so "Output,output" is refused as well. Two
        // fields for one column would leave the later one overwriting the earlier in orderFrom.
        if (std::any_of(header.columns.begin(), header.columns.end(),
                        [&](const auto& known) { return known.first == column; })) {
            return QCoreApplication::translate(
                       "CsvSchema", "'%1' appears twice in the header; name each column once")
                .arg(name);
        }
        header.columns.emplace_back(column, i);
    }
    // Waits until all fields are matched so that one message can list every ignored name.
    if (reading.strict && !header.ignored.isEmpty()) {
        return QCoreApplication::translate(
                   "CsvSchema",
                   "%1 in the header would be ignored, which --strict refuses; the "
                   "columns are %2, and --column KEY=HEADER reads one from a header of "
                   "your own")
            .arg(quoted(header.ignored), knownColumns());
    }
    if (output == OutputColumn::Required && !hasOutput(header)) {
        return QCoreApplication::translate("CsvSchema",
                                           "the header has no output column; add an output column "
                                           "naming the file to write");
    }
    return header;
}

std::variant<CsvHeader, QString> headerOfOptions(const std::vector<const CsvColumn*>& columns,
                                                 OutputColumn output) {
    CsvHeader header;
    header.fromOptions = true;
    header.line = 0;
    // Skipped positions count as fields: "number,line1,,line2" gives 4 fields, with columns at the
    // indexes 0, 1 and 3.
    header.fields = static_cast<qsizetype>(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] != nullptr) {
            header.columns.emplace_back(columns[i], static_cast<qsizetype>(i));
        }
    }
    if (output == OutputColumn::Required && !hasOutput(header)) {
        return QCoreApplication::translate(
            "CsvSchema", "--columns names no output column; add output, the file each row writes");
    }
    return header;
}

} // namespace

const CsvColumn* columnNamed(const QString& name) {
    for (const CsvColumn& column : csvColumns()) {
        // A name matches whole, with only letter case ignored. Padding is not removed here, so
        // callers trim the name first.
        if (name.compare(column.name, Qt::CaseInsensitive) == 0) {
            return &column;
        }
    }
    return nullptr;
}

std::variant<std::vector<HeaderName>, QString> headerNames(const QStringList& values) {
    std::vector<HeaderName> names;
    for (const QString& value : values) {
        // Only the first '=' divides the value, so a header may hold one itself: "line1=a=b" reads
        // line1 from the header "a=b".
        const qsizetype equals = value.indexOf(u'=');
        if (equals < 0) {
            return QCoreApplication::translate(
                       "CsvSchema", "--column takes KEY=HEADER, such as line1=Room, not '%1'")
                .arg(value);
        }
        const QString key = value.first(equals).trimmed();
        // The header is stripped by the same function as the file's own names, so the exact
        // comparison in mappedTo finds it even when either side had padding.
        HeaderName name{columnNamed(key), headerText(value.sliced(equals + 1))};
        if (name.column == nullptr) {
            return QCoreApplication::translate(
                       "CsvSchema", "--column %1: '%2' is not a column name; the names are %3")
                .arg(value, key, knownColumns());
        }
        if (name.header.isEmpty()) {
            return QCoreApplication::translate(
                       "CsvSchema", "--column %1: give the header after the =, as the CSV file "
                                    "writes it")
                .arg(value);
        }
        // Each new mapping is held against all accepted ones, so the finished list has no column
        // and no header twice.
        for (const HeaderName& earlier : names) {
            if (earlier.column == name.column) {
                return QCoreApplication::translate(
                           "CsvSchema", "--column %1 is given twice; map each column once")
                    .arg(name.column->name);
            }
            // mappedTo stops at its first match, so of two columns sharing a header the second
            // would never be read.
            if (earlier.header == name.header) {
                return QCoreApplication::translate(
                           "CsvSchema",
                           "--column %1 and %2 both read '%3'; give each its own header")
                    .arg(earlier.column->name, name.column->name, name.header);
            }
        }
        names.push_back(std::move(name));
    }
    return names;
}

std::variant<std::vector<const CsvColumn*>, QString> fixedColumns(const QString& list) {
    std::vector<const CsvColumn*> columns;
    // Empty parts are kept by split, and they matter: each stands for a field in the rows. A comma
    // at the end adds one more field to skip.
    for (const QString& part : list.split(u',')) {
        const QString key = part.trimmed();
        if (key.isEmpty()) {
            // The null holds the place, so the columns after it keep the index of their field.
            columns.push_back(nullptr);
            continue;
        }
        const CsvColumn* column = columnNamed(key);
        if (column == nullptr) {
            return QCoreApplication::translate(
                       "CsvSchema", "--columns: '%1' is not a column name; the names are %2, and "
                                    "an empty one skips a field")
                .arg(key, knownColumns());
        }
        // Only named columns are tested for repeats; any number of fields may be skipped.
        if (std::find(columns.begin(), columns.end(), column) != columns.end()) {
            return QCoreApplication::translate("CsvSchema",
                                               "--columns names %1 twice; name each column once")
                .arg(column->name);
        }
        columns.push_back(column);
    }
    // An empty list lands here too, because splitting it still gives one empty part.
    if (std::all_of(columns.begin(), columns.end(), [](const auto* c) { return c == nullptr; })) {
        return QCoreApplication::translate(
            "CsvSchema", "--columns names no column; give the columns in the file's order, such "
                         "as number,line1,,line2");
    }
    return columns;
}

const std::vector<CsvColumn>& csvColumns() {
    // Built on the first call, which C++ makes once even when threads race for it. The table must
    // not change afterwards: CsvHeader, HeaderName and the fixed columns keep pointers into it.
    static const std::vector<CsvColumn> columns = [] {
        std::vector<CsvColumn> all{
            {QStringLiteral("background"),
             [](LabelOrder& order, const QString& value) { order.background = value; }}};
        // The text columns sit between background and output, one for each entry of
        // label::textItems, so a new text item gets its column without a change here.
        addItemColumns(all, std::make_index_sequence<label::textItems.size()>());
        // The last value marks this as the output column, which hasOutput looks for; the other
        // entries keep the default false.
        all.push_back({QStringLiteral("output"),
                       [](LabelOrder& order, const QString& value) { order.output = value; },
                       true});
        return all;
    }();
    return columns;
}

std::variant<CsvHeader, QString> readHeader(CsvReader& reader, OutputColumn output,
                                            const CsvReading& reading) {
    // Nothing is taken from the reader in this case, so the file's first record is still there to
    // be read as a row.
    if (reading.fixedColumns) {
        return headerOfOptions(*reading.fixedColumns, output);
    }
    const std::optional<CsvRecord> first = reader.next();
    if (!first) {
        // next() gives nothing both at the end of the input and when reading broke off; only
        // failure() tells them apart, and a read error must not be reported as a missing header.
        if (!reader.failure().isEmpty()) {
            return reader.failure();
        }
        return QCoreApplication::translate("CsvSchema",
                                           "the file has no header row; write column names such as "
                                           "%1 on line 1")
            .arg(knownColumns());
    }
    return parseHeader(*first, output, reading);
}

QString ignoredColumnsWarning(const CsvHeader& header) {
    if (header.ignored.isEmpty()) {
        return {};
    }
    return QCoreApplication::translate(
               "CsvSchema",
               "ignoring %1 in the header; the columns are %2, and --column KEY=HEADER "
               "reads one from a header of your own")
        .arg(quoted(header.ignored), knownColumns());
}

std::variant<LabelOrder, QString> orderFrom(const CsvRecord& record, const CsvHeader& header,
                                            const label::LabelTexts& leftOut) {
    // Comes before the count of fields, so a malformed row is reported for its real cause and not
    // for the fields it happens to hold.
    if (!record.error.isEmpty()) {
        return record.error;
    }
    // Every index in header.columns is below header.fields, so this equality is also what keeps
    // the access by index further down within the row.
    if (record.fields.size() != header.fields) {
        return (header.fromOptions
                    ? QCoreApplication::translate(
                          "CsvSchema",
                          "the row has %1 fields; give it %2, as many as --columns names")
                    : QCoreApplication::translate(
                          "CsvSchema", "the row has %1 fields; give it %2, as many as the header"))
            .arg(record.fields.size())
            .arg(header.fields);
    }
    LabelOrder order;
    order.line = record.line;
    // Set before the columns are applied: a column the file has then overwrites its text, even
    // with an empty cell, and one it lacks keeps the text given here.
    order.texts = leftOut;
    for (const auto& [column, index] : header.columns) {
        column->assign(order, record.fields[index]);
    }
    return order;
}

} // namespace label::batch
