#include "label/sheet_dialog/stock_choices.h"

#include "label/sheet/named_sheets.h"
#include "label/sheet/stock_sheets.h"

#include <QDir>
#include <QStringList>

#include <array>

namespace label {

namespace {

// The catalogue's descriptions are English; these are the Japanese words a user here types for
// the kinds of stock it holds most, each beside the English word its descriptions use. Kept
// short: a word missing here is still found in English.
struct JapaneseWord {
    const char16_t* japanese;
    const char* english;
};
constexpr std::array japaneseWords{
    JapaneseWord{u"名刺", "business card"}, JapaneseWord{u"宛名", "address"},
    JapaneseWord{u"住所", "address"},       JapaneseWord{u"配送", "shipping"},
    JapaneseWord{u"発送", "shipping"},      JapaneseWord{u"丸", "round"},
};

int cellCount(const SheetRequest& request) {
    if (requestProblem(request)) {
        return 0;
    }
    return static_cast<int>(pageCells(request).size());
}

QSizeF firstCell(const SheetRequest& request) {
    return request.layouts.empty() ? QSizeF() : request.layouts.front().cell;
}

QString millimetres(double mm) {
    return QString::number(mm, 'f', 1);
}

} // namespace

std::vector<StockChoice> stockChoices(const stock::TemplateCatalogue& catalogue) {
    std::vector<StockChoice> choices;
    for (const stock::ListedTemplate& listed : catalogue.listing(QString())) {
        if (!listed.usable) {
            continue;
        }
        try {
            const stock::StockTemplate stock = catalogue.find(listed.name);
            StockChoice choice{stock.name(), stock.brand, stock.part,         stock.description,
                               stock.cell,   0,           sheetOfStock(stock)};
            choice.perPage = cellCount(choice.request);
            choices.push_back(std::move(choice));
        } catch (const stock::StockError&) {
            // Listed as usable, so only a file changed under the catalogue gets here; such a
            // template is simply not offered.
        }
    }
    for (const NamedSheet& sheet : namedSheets()) {
        const QString name = QString::fromLatin1(sheet.name);
        StockChoice choice{QStringLiteral("paper:") + name,
                           QStringLiteral("用紙"),
                           name,
                           QStringLiteral("標準の余白と間隔で並べたラベル"),
                           {},
                           0,
                           sheetOfPaper(QSizeF(sheet.width, sheet.height))};
        choice.label = firstCell(choice.request);
        choice.perPage = cellCount(choice.request);
        choices.push_back(std::move(choice));
    }
    StockChoice roll{QStringLiteral("roll"),
                     QStringLiteral("ロール紙"),
                     QString(),
                     QStringLiteral("1 ページに 1 枚"),
                     {},
                     0,
                     labelPages()};
    roll.label = firstCell(roll.request);
    roll.perPage = cellCount(roll.request);
    choices.push_back(std::move(roll));
    return choices;
}

bool catalogueInstalled(const stock::CataloguePlaces& places) {
    for (const QString& folder : places.systemFolders) {
        if (!QDir(folder).entryList({QStringLiteral("*-templates.xml")}, QDir::Files).isEmpty()) {
            return true;
        }
    }
    return false;
}

QString searchText(const StockChoice& choice) {
    QString text =
        choice.brand + u' ' + choice.part + u' ' + choice.key + u' ' + choice.description;
    for (const JapaneseWord& word : japaneseWords) {
        if (choice.description.contains(QLatin1String(word.english), Qt::CaseInsensitive)) {
            text += u' ' + QString::fromUtf16(word.japanese);
        }
    }
    return text;
}

bool matchesStock(const StockChoice& choice, const QString& query) {
    const QString text = searchText(choice);
    // simplified() takes the ideographic space of a Japanese keyboard for a space too.
    const QStringList words = query.simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (!text.contains(word, Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

QString choiceLine(const StockChoice& choice) {
    // The description last, where a narrow list cuts it, since the figures are what tell
    // sheets of one kind apart.
    QStringList parts{choice.part.isEmpty() ? choice.brand : choice.brand + u' ' + choice.part};
    parts << QStringLiteral("%1 × %2 mm")
                 .arg(millimetres(choice.label.width()), millimetres(choice.label.height()))
          << QStringLiteral("1 ページ %1 枚").arg(choice.perPage);
    if (!choice.description.isEmpty()) {
        parts << choice.description;
    }
    return parts.join(QStringLiteral("　"));
}

} // namespace label
