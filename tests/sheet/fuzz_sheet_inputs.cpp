// libFuzzer target: the renderer's untrusted inputs that are not the registry. The first byte
// picks which one the rest of the input is:
//   0  a CSV file, read into rows and row errors the way a batch reads it;
//   1  sheet options, one argument a line, read into a sheet request and laid out;
//   2  a sheet request written as raw numbers, as a template file could describe one;
//   3  a template file, as --template FILE reads it: the catalogue's XML or a sheet file.
// Nothing is drawn or written, so that every input stays quick.
#include "cli/print_options.h"
#include "cli/stock_file.h"
#include "label/batch/csv.h"
#include "label/batch/csv_schema.h"
#include "label/batch/row_source.h"
#include "label/batch/text_encoding.h"
#include "label/sheet/sheet_layout.h"
#include "label/sheet/sheet_request.h"
#include "label/stock/template_catalogue.h"
#include "label/stock/template_file.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Takes bytes from the front of the input, zeros once it runs out.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    template <typename T> T take() {
        T value{};
        const std::size_t n = std::min(sizeof(T), bytes_.size());
        std::memcpy(&value, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return value;
    }
    std::string_view rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

// The input given in pieces of `piece` bytes, so that records cross the reader's buffer in every
// place; from `failAt` on (when not negative) the input cannot be read on.
label::batch::CsvReader::Source pieces(std::string_view text, qint64 piece, qint64 failAt) {
    return [text, piece, failAt, offered = qint64{0}](char* buffer, qint64 size,
                                                      QString& error) mutable -> qint64 {
        if (failAt >= 0 && offered >= failAt) {
            error = QStringLiteral("fuzzed read error");
            return -1;
        }
        qint64 n = std::min({size, piece, static_cast<qint64>(text.size()) - offered});
        if (failAt >= 0) {
            n = std::min(n, failAt - offered);
        }
        std::memcpy(buffer, text.data() + offered, static_cast<std::size_t>(n));
        offered += n;
        return n;
    };
}

void readCsvRows(Bytes input) {
    const auto shape = input.take<std::uint8_t>();
    const qint64 piece = 1 + input.take<std::uint8_t>();
    const bool fails = (shape & 1) != 0;
    const auto output = (shape & 2) != 0 ? label::batch::OutputColumn::Ignored
                                         : label::batch::OutputColumn::Required;
    const std::string_view text = input.rest();
    const qint64 failAt = fails ? static_cast<qint64>(text.size() / 2) : -1;
    // UTF-8, or a character set the user can name, as Japanese spreadsheets save.
    const std::array charsets{u"", u"CP932", u"EUC-JP", u"UTF-16LE"};
    label::batch::CsvReading reading;
    if (const QStringView charset = charsets[(shape >> 2) % charsets.size()]; !charset.isEmpty()) {
        const std::optional<QByteArray> known = label::batch::knownEncoding(charset.toString());
        require(known.has_value());
        reading.encoding = *known;
    }
    if ((shape & 0x10) != 0) {
        reading.leftOut = label::defaultTexts();
    }

    std::variant<label::batch::BatchRows, QString> read =
        label::batch::readRows(pieces(text, piece, failAt), output, reading);
    if (const auto* problem = std::get_if<QString>(&read)) {
        require(!problem->isEmpty());
        return;
    }
    label::batch::BatchRows& rows = std::get<label::batch::BatchRows>(read);
    qint64 lastLine = 0;
    qint64 count = 0;
    while (std::optional<label::batch::BatchRow> row = rows.next()) {
        const qint64 line = std::visit([](const auto& r) { return r.line; }, *row);
        require(line > lastLine || (line == lastLine && line > 0));
        lastLine = line;
        if (const auto* error = std::get_if<label::batch::RowError>(&*row)) {
            require(!error->message.isEmpty());
        }
        // Every row but a final read error takes at least one byte of its own.
        require(++count <= static_cast<qint64>(text.size()) + 1);
    }
    require(!rows.next());
    require(rows.bytesRead() <= static_cast<qint64>(text.size()));
}

std::vector<label::batch::CsvRecord> recordsOf(label::batch::CsvReader& reader) {
    std::vector<label::batch::CsvRecord> records;
    while (std::optional<label::batch::CsvRecord> record = reader.next()) {
        records.push_back(std::move(*record));
    }
    require(!reader.next());
    return records;
}

// The same bytes through a reader with limits small enough for the fuzzer to reach, given in
// pieces and given whole: where the reads happen to end must change nothing of the records.
void readCsvRecordsWithinLimits(Bytes input) {
    input.take<std::uint8_t>();
    const qint64 piece = 1 + input.take<std::uint8_t>() % 16;
    const std::string_view text = input.rest();
    const label::batch::CsvLimits limits{8, 32, 4, 64};
    label::batch::CsvReader reader(pieces(text, piece, -1), limits);
    const std::vector<label::batch::CsvRecord> records = recordsOf(reader);
    qint64 lastLine = 0;
    for (const label::batch::CsvRecord& record : records) {
        require(record.line > lastLine);
        lastLine = record.line;
        if (record.error.isEmpty()) {
            require(record.fields.size() <= limits.fields);
            qsizetype bytes = 0;
            for (const QString& field : record.fields) {
                require(field.toUtf8().size() <= limits.fieldBytes);
                bytes += field.toUtf8().size();
            }
            require(bytes <= limits.recordBytes);
        }
    }
    label::batch::CsvReader whole(pieces(text, static_cast<qint64>(text.size()) + 1, -1), limits);
    const std::vector<label::batch::CsvRecord> wholeRecords = recordsOf(whole);
    require(records.size() == wholeRecords.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        require(records[i].line == wholeRecords[i].line);
        require(records[i].fields == wholeRecords[i].fields);
        require(records[i].error == wholeRecords[i].error);
    }
    require(reader.failure() == whole.failure());
}

// Lays the request out as a run would and checks that every place it names is a cell.
void layOut(const label::SheetRequest& request) {
    const std::vector<label::SheetCell> cells = label::pageCells(request);
    require(!cells.empty() && cells.size() <= static_cast<std::size_t>(label::mostCellsPerPage));
    for (const label::SheetCell& cell : cells) {
        require(cell.layout < request.layouts.size());
        const label::SheetGrid& grid = request.layouts[cell.layout];
        require(cell.column >= 0 && cell.column < grid.columns);
        require(cell.row >= 0 && cell.row < grid.rows);
        require(std::isfinite(cell.rect.x()) && std::isfinite(cell.rect.y()) &&
                std::isfinite(cell.rect.width()) && std::isfinite(cell.rect.height()));
    }
    const auto perPage = static_cast<qint64>(cells.size());
    // As many labels as a long run has, each of its copies.
    const qint64 places = qint64{1'000'000} * request.copies;
    for (const qint64 n : {qint64{0}, qint64{1}, perPage - 1, perPage, places - 1}) {
        const label::SheetPlace place = label::placeOf(request, perPage, n);
        require(place.page >= 0 && place.cell >= 0 && place.cell < perPage);
        require(place.page > 0 || place.cell >= request.first - 1);
    }
}

void readSheetOptions(Bytes input) {
    QStringList arguments{QStringLiteral("velmora-label")};
    const std::string_view text = input.rest();
    arguments += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                     .split(u'\n', Qt::KeepEmptyParts);
    // The catalogue options read the installed catalogue and any file named: too slow for every
    // input. The template reader has its own part of the input.
    arguments.removeIf([](const QString& argument) {
        return argument.startsWith(u"--template") || argument.startsWith(u"--list-templates");
    });
    const cli::PrintOptions options;
    QCommandLineParser parser;
    parser.addOptions(options.all());
    if (!parser.parse(arguments)) {
        return;
    }
    const std::variant<int, QString> scale = cli::bitmapScale(parser, options);
    if (const int* value = std::get_if<int>(&scale)) {
        require(*value >= 1 && *value <= cli::maxScale);
    }
    QStringList warnings;
    const std::variant<label::SheetRequest, QString> request =
        cli::sheetRequest(parser, options, warnings);
    if (const auto* problem = std::get_if<QString>(&request)) {
        require(!problem->isEmpty());
        return;
    }
    const auto& accepted = std::get<label::SheetRequest>(request);
    require(!label::requestProblem(accepted));
    layOut(accepted);
}

label::SheetGrid gridFrom(Bytes& input) {
    label::SheetGrid grid;
    grid.columns = input.take<std::int16_t>();
    grid.rows = input.take<std::int16_t>();
    grid.origin = {input.take<double>(), input.take<double>()};
    grid.pitch = {input.take<double>(), input.take<double>()};
    grid.cell = {input.take<double>(), input.take<double>()};
    grid.markupMargin = input.take<double>();
    return grid;
}

void checkRawRequest(Bytes input) {
    label::SheetRequest request;
    request.page = {input.take<double>(), input.take<double>()};
    request.first = input.take<std::int32_t>();
    request.copies = input.take<std::int32_t>();
    request.offset = {input.take<double>(), input.take<double>()};
    const int grids = input.take<std::uint8_t>() % 5;
    for (int i = 0; i < grids; ++i) {
        request.layouts.push_back(gridFrom(input));
    }
    if (!label::requestProblem(request)) {
        layOut(request);
    }
}

// An in-memory file holding the bytes, named by a path any reader can open; nothing on disk.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(memfd_create("fuzzed-template", 0)) {
        require(fd_ >= 0);
        require(write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    }
    ~MemoryFile() { close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

private:
    int fd_;
};

// The stock of a template file as --template FILE reads it, the XML's page names from the same
// bytes read as a paper-sizes file; nothing when the file is refused.
std::optional<label::stock::StockTemplate> stockOf(const MemoryFile& file) {
    label::stock::CataloguePlaces places;
    places.paperSizes = file.path();
    const label::stock::TemplateCatalogue catalogue(places);
    auto stock = cli::stockFromTemplateFile(file.path(), catalogue);
    if (const auto* problem = std::get_if<QString>(&stock)) {
        require(problem->contains(file.path()));
        return std::nullopt;
    }
    return std::get<label::stock::StockTemplate>(std::move(stock));
}

// A template file, and the stock it gives laid out as a sheet run lays it out.
void readTemplate(std::string_view bytes) {
    const MemoryFile file(bytes);
    const std::optional<label::stock::StockTemplate> read = stockOf(file);
    if (!read) {
        return;
    }
    const label::stock::StockTemplate& stock = *read;
    label::SheetRequest request;
    request.page = stock.page;
    for (const label::stock::StockLayout& layout : stock.layouts) {
        request.layouts.push_back({layout.columns, layout.rows, layout.firstCell,
                                   QSizeF(layout.across, layout.down), stock.cell,
                                   stock.markupMargin});
    }
    if (!label::requestProblem(request)) {
        require(stock.perSheet() > 0);
        layOut(request);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        readCsvRows(Bytes(rest));
        readCsvRecordsWithinLimits(Bytes(rest));
        break;
    case 1:
        readSheetOptions(Bytes(rest));
        break;
    case 2:
        checkRawRequest(Bytes(rest));
        break;
    case 3:
        readTemplate(rest);
        break;
    }
    return 0;
}
