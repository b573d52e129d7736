/*
 * Reads stock written as KEY = VALUE lines and turns it into a template. The text is first split
 * into figures that remember their lines, then the needed ones are checked for, and the values are
 * handed as text to stockFromFigures(), which checks them as it does those of the command line.
 * Only the page is resolved here. Each step stops at the first problem and returns it as a
 * message.
 */
#include "cli/stock_file.h"

#include "cli/nearest_option.h"
#include "cli/stock_options.h"

#include "label/sheet/named_sheets.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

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

// Both the test for a known key and the list shown for an unknown one use these names, in this
// order.
const QStringList& keys() {
    static const QStringList names{
        QStringLiteral("name"),        QStringLiteral("page"),  QStringLiteral("label-size"),
        QStringLiteral("labels"),      QStringLiteral("pitch"), QStringLiteral("top-margin"),
        QStringLiteral("left-margin"),
    };
    return names;
}

struct Figure {
    QString value;
    int line = 0;
};

// Suggests a key only when exactly one is near; with none or several, all the keys are listed
// instead.
QString unknownKey(const QString& key) {
    const QStringList meant = nearestOptions(key, keys());
    if (meant.size() == 1) {
        return StockFile::tr("unknown figure '%1'; did you mean %2?").arg(key, meant.front());
    }
    return StockFile::tr("unknown figure '%1'; a sheet file takes %2")
        .arg(key, keys().join(QStringLiteral(", ")));
}

// The lines of the file as KEY = VALUE, each key once, or the first line at fault.
std::variant<QHash<QString, Figure>, QString> figuresOf(const QString& path, const QString& text) {
    QHash<QString, Figure> figures;
    const QStringList lines = text.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Lines count from 1 in messages, as in an editor. Empty lines and remarks count too.
        const int number = static_cast<int>(index + 1);
        // Trimming also takes the carriage return that Windows line ends leave after the split.
        const QString line = lines[index].trimmed();
        const QString where = QStringLiteral("%1:%2").arg(path).arg(number);
        // A '#' starts a remark only at the front of a line; further on it is part of the value.
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        // The first '=' divides the line, so "name = A=B" gives the value "A=B".
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            return StockFile::tr(
                       "%1: write each figure as KEY = VALUE (for example labels = 3x7), not "
                       "\"%2\"")
                .arg(where, line);
        }
        const QString key = line.left(equals).trimmed();
        // The comparison minds case: "Page" is not "page".
        if (!keys().contains(key)) {
            return QStringLiteral("%1: %2").arg(where, unknownKey(key));
        }
        if (const auto earlier = figures.constFind(key); earlier != figures.constEnd()) {
            return StockFile::tr("%1: %2 is given twice (first on line %3); keep one")
                .arg(where, key)
                .arg(earlier->line);
        }
        figures.insert(key, {line.mid(equals + 1).trimmed(), number});
    }
    return figures;
}

// Reads no more than the limit, whatever the file's size. A byte-order mark left in front would
// become part of the first key, or hide the '<' that isSheetFile() looks for, since trimming does
// not remove it.
QString readText(QFile& file) {
    QString text = QString::fromUtf8(file.read(largestFile));
    if (text.startsWith(QChar(0xfeff))) {
        text.remove(0, 1);
    }
    return text;
}

} // namespace

// Only the start is read, so a large XML file is still told apart. An empty file counts as a sheet
// file, and stockFromSheetFile() then says that its page is missing.
bool isSheetFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QString start = readText(file).trimmed();
    return !start.startsWith(u'<');
}

std::variant<label::stock::StockTemplate, QString> stockFromSheetFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return StockFile::tr("could not read '%1': %2").arg(path, file.errorString());
    }
    // Refused here because readText() would cut the file at the limit and silently lose the
    // figures after it. A file of exactly 65536 bytes still passes.
    if (file.size() > largestFile) {
        return StockFile::tr(
                   "'%1' is larger than %2 kB, too large for a sheet file of a few figures")
            .arg(path)
            .arg(largestFile / 1024);
    }
    const auto read = figuresOf(path, readText(file));
    if (const auto* problem = std::get_if<QString>(&read)) {
        return *problem;
    }
    const QHash<QString, Figure>& figures = std::get<QHash<QString, Figure>>(read);
    // The figures no default stands in for, each with an example of its value.
    const std::pair<const char*, const char*> needed[] = {
        {"page", "A4"}, {"label-size", "63.5x38.1"}, {"labels", "3x7"}};
    // The first one missing, in this order, is reported. Past this loop all three are present,
    // which the dereferences of value() below rely on.
    for (const auto& [key, example] : needed) {
        if (!figures.contains(QLatin1String(key))) {
            return StockFile::tr(
                       "%1: %2 is missing; add a line \"%2 = %3\" with the figure from the box, or "
                       "give the stock in the template catalogue's XML format")
                .arg(path, QLatin1String(key), QLatin1String(example));
        }
    }
    // An absent key gives nothing, so that the default applies. A key with nothing after its '='
    // still counts as given: an empty pitch is refused, not defaulted.
    const auto value = [&figures](const char* key) -> std::optional<QString> {
        const auto found = figures.constFind(QLatin1String(key));
        return found == figures.constEnd() ? std::nullopt : std::optional(found->value);
    };
    StockFigures box;
    // With these places, messages name the line in the file, as in "box.txt:5: pitch", where the
    // command line's would say "--pitch".
    for (auto it = figures.constBegin(); it != figures.constEnd(); ++it) {
        box.places.insert(it.key(), QStringLiteral("%1:%2").arg(path).arg(it->line));
    }
    const Figure& page = figures[QStringLiteral("page")];
    const std::optional<QSizeF> pageSize = stockPage(page.value);
    if (!pageSize) {
        return StockFile::tr(
                   "%1: page takes %2, or the page's size in millimetres as WxH (for example "
                   "210x297), not \"%3\"")
            .arg(box.places.value(QStringLiteral("page")), label::namedSheetList(), page.value);
    }
    // Without a name the file's own serves, less its last extension: "box.a4.txt" gives "box.a4".
    box.name = value("name").value_or(QFileInfo(path).completeBaseName());
    box.page = *pageSize;
    box.labelSize = *value("label-size");
    box.labels = *value("labels");
    box.pitch = value("pitch");
    box.topMargin = value("top-margin");
    box.leftMargin = value("left-margin");
    return stockFromFigures(box);
}

} // namespace cli
