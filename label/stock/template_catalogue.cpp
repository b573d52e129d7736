/*
 * Gathers templates from folders of XML files into one table, and turns a name or a file into a
 * finished StockTemplate or a StockError in words for the user. The constructor reads the system
 * folders, then the user's, and add() lets a later entry take over a name, so the reading order
 * decides which one wins. A broken template that has a name is kept with its fault, which comes
 * out when the template is asked for. find(), fromText() and listing() go through resolved(),
 * which follows equivalents, checks the label and fills in the page size. Once constructed, the
 * table does not change.
 */
#include "label/stock/template_catalogue.h"

#include "label/stock/file_bytes.h"
#include "label/stock/quoted.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace label::stock {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct TemplateCatalogueTexts {
    Q_DECLARE_TR_FUNCTIONS(TemplateCatalogue)
};

// The form of every key of byName_: 'Acme' and 'Ab12' give 'acme:ab12'. find() and holds()
// lower-case a whole BRAND:PART the same way, so a change here must be made there too.
QString keyOf(const QString& brand, const QString& part) {
    return (brand + QLatin1Char(':') + part).toLower();
}

// Pages every catalogue names, for a file of the user's own when no catalogue is installed.
QHash<QString, QSizeF> commonPages() {
    // Keys are in lower case because resolved() lower-cases a page name before looking it up. Each
    // size is width, then height, in millimetres.
    return {
        {QStringLiteral("a3"), {297, 420}},           {QStringLiteral("a4"), {210, 297}},
        {QStringLiteral("a5"), {148, 210}},           {QStringLiteral("us-letter"), {215.9, 279.4}},
        {QStringLiteral("us-legal"), {215.9, 355.6}},
    };
}

// Words for the refusal in resolved(), which puts the raw element name in brackets after them, so
// a shape that falls to the last line can still be told apart.
QString shapeInWords(const QString& shape) {
    if (shape == QLatin1String("Label-round")) {
        return TemplateCatalogueTexts::tr("a round label");
    }
    if (shape == QLatin1String("Label-ellipse")) {
        return TemplateCatalogueTexts::tr("an elliptical label");
    }
    if (shape == QLatin1String("Label-cd")) {
        return TemplateCatalogueTexts::tr("a CD label");
    }
    return TemplateCatalogueTexts::tr("a label of another shape");
}

// The paths are sorted by name, which makes the winner predictable when two files of a folder give
// the same brand and part: the later name wins. A folder that does not exist gives an empty list,
// not an error.
QStringList filesIn(const QString& folder, const QStringList& patterns,
                    QDir::Filters filters = QDir::Files | QDir::Readable) {
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, filters, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

// Shared by the constructor and passedOver(), so that the warnings cover the same names the
// catalogue would have read.
const QStringList& systemPatterns() {
    static const QStringList patterns{QStringLiteral("*.xml")};
    return patterns;
}

const QStringList& userPatterns() {
    static const QStringList patterns{QStringLiteral("*.template"), QStringLiteral("*.xml")};
    return patterns;
}

// One decimal is for show in listing(): 99.06 becomes '99.1'. Nothing is calculated from the
// result.
QString millimetres(double mm) {
    return QString::number(mm, 'f', 1);
}

// How many steps from equivalent to equivalent resolved() takes before it gives up on a chain that
// does not loop but goes on too long.
constexpr int equivalentsAtMost = 16;

} // namespace

// The order of the folders carries meaning, since the constructor reads them as listed and a later
// entry replaces an earlier one: a template in ~/.glabels wins over the same one in the
// configuration folder.
CataloguePlaces CataloguePlaces::standard() {
    CataloguePlaces places;
    for (const QString& prefix : {QStringLiteral("/usr/local"), QStringLiteral("/usr")}) {
        const QString folder = prefix + QStringLiteral("/share/libglabels-3.0/templates");
        places.systemFolders << folder;
        // Only the first paper-sizes.xml found is used, so the one under /usr/local hides the one
        // under /usr; the two are not merged.
        if (places.paperSizes.isEmpty() &&
            QFileInfo::exists(folder + QStringLiteral("/paper-sizes.xml"))) {
            places.paperSizes = folder + QStringLiteral("/paper-sizes.xml");
        }
    }
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset; otherwise the user's folder would become
    // '/libglabels/templates' at the root.
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    places.userFolders << config + QStringLiteral("/libglabels/templates")
                       << QDir::homePath() + QStringLiteral("/.glabels");
    return places;
}

// pages_ starts with the common pages, and the sizes read from the file replace those of the same
// name, so the built-in figures hold only where the file is silent or cannot be read.
TemplateCatalogue::TemplateCatalogue(const CataloguePlaces& places) : pages_(commonPages()) {
    if (!places.paperSizes.isEmpty()) {
        pages_.insert(readPaperSizes(places.paperSizes));
    }
    // The catalogue's other files (page sizes, categories, vendors) are not template files and
    // are passed over like any file that cannot be read; so is anything that is not a file.
    for (const QString& folder : places.systemFolders) {
        for (const QString& path : filesIn(folder, systemPatterns())) {
            add(readTemplateFile(path));
        }
    }
    // Must come after the system folders: this is what makes a user's template win over the
    // catalogue's.
    for (const QString& folder : places.userFolders) {
        for (const QString& path : filesIn(folder, userPatterns())) {
            add(readTemplateFile(path));
        }
    }
}

// Looks at the same folders and patterns as the constructor but opens nothing. The wider filter
// lists ordinary files as well; notAFile() answers those with an empty text, so they leave no
// warning.
QStringList TemplateCatalogue::passedOver(const CataloguePlaces& places) {
    QStringList passed;
    // QDir::System lists pipes, sockets and devices and links to them, and links to nothing.
    const auto look = [&passed](const QString& folder, const QStringList& patterns) {
        for (const QString& path : filesIn(folder, patterns, QDir::Files | QDir::System)) {
            if (const QString what = notAFile(path); !what.isEmpty()) {
                passed << TemplateCatalogueTexts::tr(
                              "'%1' is %2, not a template file; it was passed over")
                              .arg(path, what);
            }
        }
    };
    for (const QString& folder : places.systemFolders) {
        look(folder, systemPatterns());
    }
    for (const QString& folder : places.userFolders) {
        look(folder, userPatterns());
    }
    return passed;
}

// The file's own fault is not looked at: when the XML breaks off halfway, the entries read up to
// there still join the catalogue. An entry with a fault of its own joins too, so that find() can
// say what is wrong with it.
void TemplateCatalogue::add(const TemplateFile& file) {
    for (const TemplateEntry& entry : file.entries) {
        // Without both halves there is no key to find the entry by.
        if (entry.stock.brand.isEmpty() || entry.stock.part.isEmpty()) {
            continue;
        }
        // The index is taken before the append, so it is that of the new entry. insert() replaces
        // the index of an earlier entry with the same key; that entry stays in entries_ but is no
        // longer reached through byName_. Entries are not removed, as the stored indexes would
        // then point to the wrong ones.
        byName_.insert(keyOf(entry.stock.brand, entry.stock.part), entries_.size());
        entries_.append(entry);
    }
}

// Counts names, not entries_, which also holds the entries that were replaced.
int TemplateCatalogue::size() const {
    return static_cast<int>(byName_.size());
}

// Judges by spelling alone and does not look at the disk, so a mistyped path still counts as a
// file and gets a file's error message.
bool TemplateCatalogue::namesFile(const QString& value) {
    return value.contains(QLatin1Char('/')) ||
           value.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           value.endsWith(QLatin1String(".template"), Qt::CaseInsensitive) ||
           value.endsWith(QLatin1String(".sheet"), Qt::CaseInsensitive);
}

bool TemplateCatalogue::pathOnly(const QString& value) {
    return value.startsWith(QLatin1String("./")) || value.startsWith(QLatin1String("../")) ||
           value.startsWith(QLatin1Char('/'));
}

// If the catalogue has a part 'a/b', the value 'a/b' means that part although it holds a slash,
// while './a/b' means the file. Without such a part both mean the file.
bool TemplateCatalogue::takesAsFile(const QString& value) const {
    return pathOnly(value) || (namesFile(value) && !holds(value));
}

// A part alone is held even when several brands have it; find() then throws and asks for the
// brand. The scan may meet replaced entries, which does no harm, because the winning entry has the
// same part.
bool TemplateCatalogue::holds(const QString& brandPart) const {
    if (brandPart.contains(QLatin1Char(':'))) {
        return byName_.contains(brandPart.toLower());
    }
    return std::any_of(entries_.cbegin(), entries_.cend(), [&brandPart](const TemplateEntry& e) {
        return e.stock.part.compare(brandPart, Qt::CaseInsensitive) == 0;
    });
}

// Works on a copy and stores nothing, so each call walks the chain anew. The entry need not be in
// the catalogue: fromText() passes one from a separate file, whose equivalents are still looked up
// in the catalogue.
StockTemplate TemplateCatalogue::resolved(const TemplateEntry& entry) const {
    // An equivalent copies everything of the part it names but the brand, the part and a
    // description of its own.
    const QString name = quoted(entry.stock.name());
    const TemplateEntry* source = &entry;
    // The start counts as seen, so a chain from A to B and back to A is caught at its second step,
    // before it goes round again.
    QSet<QString> seen{keyOf(entry.stock.brand, entry.stock.part)};
    for (int step = 0; !source->equiv.isEmpty(); ++step) {
        // An equivalent is given as a part without a brand and is sought under the brand of the
        // first entry, so a chain stays within one brand.
        const QString key = keyOf(entry.stock.brand, source->equiv);
        const QString next = quoted(entry.stock.brand + QLatin1Char(':') + source->equiv);
        const auto found = byName_.constFind(key);
        if (found == byName_.constEnd()) {
            throw StockError(TemplateCatalogueTexts::tr(
                                 "%1 (%2) is equivalent to %3, which is not in the catalogue")
                                 .arg(name, entry.where, next));
        }
        if (seen.contains(key)) {
            throw StockError(
                TemplateCatalogueTexts::tr("%1 (%2) is in a loop of equivalents, back to %3; "
                                           "one of them must give its label")
                    .arg(name, entry.where, next));
        }
        // Steps count from 0, so 16 are taken and a seventeenth throws.
        if (step == equivalentsAtMost) {
            throw StockError(
                TemplateCatalogueTexts::tr("%1 (%2) leads through more than %3 equivalents; name "
                                           "the template they lead to")
                    .arg(name, entry.where)
                    .arg(equivalentsAtMost));
        }
        seen.insert(key);
        source = &entries_.at(*found);
    }
    // From here on the checks concern the source, the end of the chain, since its label is the one
    // used. The message names the template asked for but gives the place of the source, where the
    // user has to look.
    if (!source->fault.isEmpty()) {
        throw StockError(TemplateCatalogueTexts::tr("the template %1 (%2) cannot be used: %3")
                             .arg(name, source->where, source->fault));
    }
    if (source->shape != QLatin1String("Label-rectangle")) {
        throw StockError(TemplateCatalogueTexts::tr(
                             "%1 is %2 (%3); only rectangular labels (Label-rectangle) can be "
                             "laid out on a sheet")
                             .arg(name, shapeInWords(source->shape), quoted(source->shape)));
    }
    // Comes after the shape check because readRectangle() is what fills in the cell and the
    // layouts; for another shape there would be nothing to measure.
    if (const std::optional<CellProblem> problem = cellProblem(source->stock)) {
        throw StockError(TemplateCatalogueTexts::tr("the template %1 (%2) cannot be used: %3")
                             .arg(name, source->where, problem->message));
    }
    StockTemplate stock = source->stock;
    stock.brand = entry.stock.brand;
    stock.part = entry.stock.part;
    if (!entry.stock.description.isEmpty()) {
        stock.description = entry.stock.description;
    }
    // Only a template of page size 'Other' brings its own measures. For the rest the page is still
    // a default QSizeF, which counts as empty, and the name decides.
    if (stock.page.isEmpty()) {
        const auto page = pages_.constFind(stock.pageName.toLower());
        if (page == pages_.constEnd()) {
            throw StockError(TemplateCatalogueTexts::tr(
                                 "the template %1 (%2) is for the page size '%3', which the "
                                 "catalogue's paper-sizes.xml does not name")
                                 .arg(name, source->where, quoted(stock.pageName)));
        }
        stock.page = *page;
    }
    return stock;
}

// Takes any value with a colon as a whole BRAND:PART and any other as a part alone. Both fall
// through to the messages at the end when nothing matches.
StockTemplate TemplateCatalogue::find(const QString& brandPart) const {
    const qsizetype colon = brandPart.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        // A part alone: good when one brand has it.
        QStringList brands;
        qsizetype only = -1;
        // Goes through byName_ and not entries_, so that a user's template and the catalogue's one
        // it replaces count as one brand, not as two rivals.
        for (auto it = byName_.constBegin(); it != byName_.constEnd(); ++it) {
            const StockTemplate& stock = entries_.at(it.value()).stock;
            if (stock.part.compare(brandPart, Qt::CaseInsensitive) == 0) {
                brands << stock.name();
                only = it.value();
            }
        }
        if (brands.size() == 1) {
            return resolved(entries_.at(only));
        }
        if (brands.size() > 1) {
            // A hash has no order of its own; sorting keeps the message the same from run to run.
            brands.sort(Qt::CaseInsensitive);
            throw StockError(TemplateCatalogueTexts::tr(
                                 "several brands have the part '%1': %2; name one as BRAND:PART")
                                 .arg(quoted(brandPart), quotedList(brands)));
        }
    } else if (const auto found = byName_.constFind(brandPart.toLower());
               found != byName_.constEnd()) {
        return resolved(entries_.at(*found));
    }
    if (byName_.isEmpty()) {
        throw StockError(TemplateCatalogueTexts::tr(
                             "no template catalogue is installed, so '%1' is unknown; install "
                             "the package glabels-data, or give the sheet as a template file "
                             "or with the sheet options")
                             .arg(quoted(brandPart)));
    }
    throw StockError(TemplateCatalogueTexts::tr(
                         "no template '%1' among the %2 of the catalogue; "
                         "--list-templates WORD lists those whose name or description holds WORD")
                         .arg(quoted(brandPart))
                         .arg(size()));
}

// The fault is thrown here, whereas the constructor silently passes over a file it cannot read:
// this file was asked for by name.
StockTemplate TemplateCatalogue::fromFile(const QString& path) const {
    const FileBytes read = readFileBytes(path, largestTemplateFile, Pipes::Read);
    if (!read.fault.isEmpty()) {
        throw StockError(read.fault);
    }
    return fromText(read.bytes, path);
}

StockTemplate TemplateCatalogue::fromText(const QByteArray& bytes, const QString& path) const {
    const TemplateFile file = readTemplateText(bytes, path);
    // Stricter than add(): a file that breaks off is refused even if a whole template came before
    // the break.
    if (!file.fault.isEmpty()) {
        throw StockError(file.fault);
    }
    // With several templates there is no telling which is meant, so none is picked.
    if (file.entries.size() != 1) {
        QStringList names;
        for (const TemplateEntry& entry : file.entries) {
            names << entry.stock.name();
        }
        throw StockError(
            file.entries.isEmpty()
                ? TemplateCatalogueTexts::tr("'%1' holds no Template").arg(path)
                : TemplateCatalogueTexts::tr(
                      "'%1' holds %2 templates (%3); put it in ~/.glabels as a .template file "
                      "and name the one you mean as BRAND:PART")
                      .arg(path)
                      .arg(file.entries.size())
                      .arg(quotedList(names)));
    }
    return resolved(file.entries.front());
}

// Resolves every template, usable or not, so its cost grows with the whole catalogue even for a
// narrow word.
QList<ListedTemplate> TemplateCatalogue::listing(const QString& word) const {
    QList<ListedTemplate> listed;
    for (auto it = byName_.constBegin(); it != byName_.constEnd(); ++it) {
        const TemplateEntry& entry = entries_.at(it.value());
        const QString name = entry.stock.name();
        ListedTemplate item{name, {}, false};
        // Caught for each template, so that a broken one is listed with its reason instead of
        // ending the list.
        try {
            const StockTemplate stock = resolved(entry);
            QStringList grids;
            for (const StockLayout& layout : stock.layouts) {
                // Several layouts are joined with a plus: 2 columns by 5 rows and 1 by 3 read
                // '2x5+1x3'.
                grids << QStringLiteral("%1x%2").arg(layout.columns).arg(layout.rows);
            }
            item.summary =
                QStringLiteral("%1, %2, %3 x %4 mm")
                    .arg(stock.pageName, grids.join(QLatin1Char('+')),
                         millimetres(stock.cell.width()), millimetres(stock.cell.height()));
            if (!stock.description.isEmpty()) {
                item.summary += QStringLiteral(", ") + stock.description;
            }
            item.usable = true;
        } catch (const StockError& error) {
            item.summary = error.message();
        }
        // Tested after the summary is made, so the word may also match the page, the grid or the
        // reason a template cannot be used.
        if (word.isEmpty() || name.contains(word, Qt::CaseInsensitive) ||
            item.summary.contains(word, Qt::CaseInsensitive)) {
            listed.append(item);
        }
    }
    std::sort(listed.begin(), listed.end(), [](const ListedTemplate& a, const ListedTemplate& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return listed;
}

} // namespace label::stock
