#pragma once

#include "label/sheet/sheet_request.h"
#include "label/stock/template_catalogue.h"

#include <QSizeF>
#include <QString>

#include <vector>

// The stock the sheet print dialog offers: every usable template of the catalogue and of the
// user's own files, the named sheets with labels at their natural size, and roll paper of one
// label a page.
namespace label {

struct StockChoice {
    QString key; // kept in the settings: BRAND:PART, paper:NAME or roll
    QString brand;
    QString part;
    QString description;
    QSizeF label; // millimetres
    int perPage = 0;
    SheetRequest request;
};

// The catalogue's templates first, sorted by name, then the named sheets, then roll paper.
std::vector<StockChoice> stockChoices(const stock::TemplateCatalogue& catalogue);

// Whether any of the places' system folders holds catalogue files: the user's own templates
// are no catalogue.
bool catalogueInstalled(const stock::CataloguePlaces& places);

// What a user searches the choice by: its brand, part and description, and the Japanese words
// of wordsInJapanese() for its description.
QString searchText(const StockChoice& choice);

// Whether every word of `query` is in the choice's search text, letter case ignored.
bool matchesStock(const StockChoice& choice, const QString& query);

// One line for the list: brand, part, label size, labels a page and description.
QString choiceLine(const StockChoice& choice);

} // namespace label
