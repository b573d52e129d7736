/*
 * Turns a template file into stock, or into a message saying what is wrong with it. The content
 * decides the way: XML goes to the catalogue, while a sheet file is split into figures that each
 * remember their line. Those figures fill the same structure as the command line's options, and
 * stockFromFigures makes the stock from it. Only the form of the lines, the needed figures and the
 * page are checked here.
 */
#include "cli/stock_file.h"

#include "cli/nearest_option.h"
#include "cli/stock_options.h"

#include "label/sheet/named_sheets.h"
#include "label/stock/file_bytes.h"
#include "label/stock/quoted.h"
#include "label/stock/template_file.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace cli {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct StockFile {
    Q_DECLARE_TR_FUNCTIONS(StockFile)
};

// Far more than any sheet's figures; a larger file is not one written by hand.
constexpr qint64 largestFile = qint64{64} * 1024;

// The spellings a sheet file may use, matched with their case. A key added here must also be read
// in stockFromSheetText, or it would be accepted and have no effect.
const QStringList& keys() {
    static const QStringList names{
        QStringLiteral("name"),        QStringLiteral("page"),  QStringLiteral("label-size"),
        QStringLiteral("labels"),      QStringLiteral("pitch"), QStringLiteral("top-margin"),
        QStringLiteral("left-margin"),
    };
    return names;
}

// A value as written, still unparsed, with its line counted from 1 for the messages.
struct Figure {
    QString value;
    int line = 0;
};

using label::stock::quoted;

// Just one near key is worth suggesting; with none or several the message lists them all.
QString unknownKey(const QString& key) {
    const QStringList meant = nearestOptions(key, keys());
    if (meant.size() == 1) {
        return StockFile::tr("unknown figure '%1'; did you mean %2?")
            .arg(quoted(key), meant.front());
    }
    return StockFile::tr("unknown figure '%1'; a sheet file takes %2")
        .arg(quoted(key), keys().join(QStringLiteral(", ")));
}

// The lines of the file as KEY = VALUE, each key once, or the first line at fault.
std::variant<QHash<QString, Figure>, QString> figuresOf(const QString& path, const QString& text) {
    QHash<QString, Figure> figures;
    const QStringList lines = text.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int number = static_cast<int>(index + 1);
        // Trimming also takes the carriage return that a file with CRLF line ends leaves after the
        // split.
        const QString line = lines[index].trimmed();
        const QString where = QStringLiteral("%1:%2").arg(path).arg(number);
        // Only a whole line can be a comment: in "labels = 3x7 # box" the value is "3x7 # box".
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // The first equals sign divides the line, so a value may hold more of them: "name = A = B"
        // names the stock "A = B".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return StockFile::tr(
                       "%1: write each figure as KEY = VALUE (for example labels = 3x7), not "
                       "\"%2\"")
                .arg(where, quoted(line));
        }
        const QString key = line.left(equals).trimmed();
        if (!keys().contains(key)) {
            return QStringLiteral("%1: %2").arg(where, unknownKey(key));
        }
        if (const auto earlier = figures.constFind(key); earlier != figures.constEnd()) {
            return StockFile::tr("%1: %2 is given twice (first on line %3); keep one")
                .arg(where, key)
                .arg(earlier->line);
        }
        // "pitch =" is kept with an empty value and so counts as given, not as left out.
        figures.insert(key, {line.mid(equals + 1).trimmed(), number});
    }
    return figures;
}

// The bytes as UTF-8 text without a byte-order mark; nothing when they are not UTF-8.
std::optional<QString> textOf(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes an error, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type is spelled out because decode() returns a proxy that converts only when it becomes
    // a string; with auto, hasError() would be asked before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    // Trimming does not remove the mark, so it would become part of the first line's key.
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    return text;
}

// Tabs and line ends are the control characters a text file may hold; DEL, 0x7f, lies outside the
// low range and is tested apart.
bool hasControls(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t') ||
               c.unicode() == 0x7f;
    });
}

// A line of figures: a key of the sheet file, or one near it, before an equals sign or a space.
bool namesAFigure(const QString& line) {
    // Both "labels=3x7" and "labels 3x7" give the key "labels", so a line that lacks its equals
    // sign still marks a sheet file and gets figuresOf's message with its line number.
    qsizetype end = 0;
    while (end < line.size() && line[end] != u'=' && !line[end].isSpace()) {
        ++end;
    }
    const QString key = line.left(end);
    return keys().contains(key) || !nearestOptions(key, keys()).isEmpty();
}

} // namespace

// Decides the kind without judging the figures: a single line that names one is enough, and faults
// in the others are left for figuresOf to report by line.
TemplateText templateTextOf(const QByteArray& bytes) {
    // Told from the bytes, so that XML in a character set of its own declaring is XML too.
    QByteArrayView start(bytes);
    // The mark is not white space, so trimming alone would leave it in front of the '<'.
    if (start.startsWith("\xEF\xBB\xBF")) {
        start = start.sliced(3);
    }
    if (start.trimmed().startsWith('<')) {
        return TemplateText::Xml;
    }
    const std::optional<QString> text = textOf(bytes);
    if (!text || hasControls(*text)) {
        return TemplateText::Neither;
    }
    bool figures = false;
    bool other = false;
    for (const QStringView line : QStringView(*text).split(u'\n')) {
        const QString trimmed = line.trimmed().toString();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#')) {
            continue;
        }
        (namesAFigure(trimmed) ? figures : other) = true;
    }
    // An empty file or one of comments alone counts as a sheet file and is then told that its page
    // is missing. Lines of prose with no figure among them make it neither.
    return figures || !other ? TemplateText::Sheet : TemplateText::Neither;
}

std::variant<label::stock::StockTemplate, QString>
stockFromTemplateFile(const QString& path, const label::stock::TemplateCatalogue& catalogue) {
    using label::stock::StockError;
    // This limit holds for either kind of file; the sheet file's own is applied in
    // stockFromSheetText, once the kind is known.
    const label::stock::FileBytes read = label::stock::readFileBytes(
        path, label::stock::largestTemplateFile, label::stock::Pipes::Read);
    // A sheet file's messages start with its place, FILE:LINE; the others are led by the option.
    const auto refused = [&path](const QString& why) {
        return QStringLiteral("--template %1: %2").arg(path, why);
    };
    if (!read.fault.isEmpty()) {
        return refused(read.fault);
    }
    switch (templateTextOf(read.bytes)) {
    case TemplateText::Xml:
        // Only a StockError becomes a message; any other exception goes on to the caller.
        try {
            return catalogue.fromText(read.bytes, path);
        } catch (const StockError& error) {
            return refused(error.message());
        }
    case TemplateText::Sheet:
        return stockFromSheetText(path, read.bytes);
    case TemplateText::Neither:
        break;
    }
    return refused(
        StockFile::tr("'%1' is not a template file: neither the template catalogue's XML nor "
                      "a sheet file of figures such as \"labels = 3x7\"")
            .arg(path));
}

std::variant<label::stock::StockTemplate, QString> stockFromSheetText(const QString& path,
                                                                      const QByteArray& bytes) {
    // Exactly 65,536 bytes still pass; one more is refused, and the message gives the limit as 64
    // kB.
    if (bytes.size() > largestFile) {
        return StockFile::tr(
                   "'%1' is larger than %2 kB, too large for a sheet file of a few figures")
            .arg(path)
            .arg(largestFile / 1024);
    }
    // Bytes that are not UTF-8 count as an empty text here; from stockFromTemplateFile none
    // arrive, since templateTextOf has turned them away.
    const auto read = figuresOf(path, textOf(bytes).value_or(QString()));
    if (const auto* problem = std::get_if<QString>(&read)) {
        return *problem;
    }
    const QHash<QString, Figure>& figures = std::get<QHash<QString, Figure>>(read);
    // The figures no default stands in for, each with an example of its value.
    const std::pair<const char*, const char*> needed[] = {
        {"page", "A4"}, {"label-size", "63.5x38.1"}, {"labels", "3x7"}};
    // Stops at the first one missing, in the order page, label-size, labels. The values taken
    // without a test further down rely on this loop.
    for (const auto& [key, example] : needed) {
        if (!figures.contains(QLatin1String(key))) {
            return StockFile::tr(
                       "%1: %2 is missing; add a line \"%2 = %3\" with the figure from the box, or "
                       "give the stock in the template catalogue's XML format")
                .arg(path, QLatin1String(key), QLatin1String(example));
        }
    }
    // Nothing for a key that was not given, which leaves its default to stockFromFigures; a key
    // with an empty value gives an empty string.
    const auto value = [&figures](const char* key) -> std::optional<QString> {
        const auto found = figures.constFind(QLatin1String(key));
        return found == figures.constEnd() ? std::nullopt : std::optional(found->value);
    };
    StockFigures box;
    // Each given key gets its place, such as "box.txt:4", so that a later message about its value
    // can point to the line.
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it) {
        box.places.insert(it.key(), QStringLiteral("%1:%2").arg(path).arg(it->line));
    }
    // Looking up in a const hash returns a copy; binding it to a const reference keeps that copy
    // alive to the end of the function.
    const Figure& page = figures[QStringLiteral("page")];
    const std::optional<QSizeF> pageSize = stockPage(page.value);
    if (!pageSize) {
        return StockFile::tr(
                   "%1: page takes %2, or the page's size in millimetres as WxH (for example "
                   "210x297), not \"%3\"")
            .arg(box.places.value(QStringLiteral("page")), label::namedSheetList(),
                 quoted(page.value));
    }
    // Without a name the file's own serves, less its last suffix: "shelf.v2.txt" gives "shelf.v2".
    box.name = value("name").value_or(QFileInfo(path).completeBaseName());
    box.page = *pageSize;
    // Present for certain after the loop over the needed figures; dereferencing an empty optional
    // would be undefined.
    box.labelSize = *value("label-size");
    box.labels = *value("labels");
    box.pitch = value("pitch");
    box.topMargin = value("top-margin");
    box.leftMargin = value("left-margin");
    return stockFromFigures(box);
}

} // namespace cli
