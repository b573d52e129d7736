#pragma once

#include "stock_template.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

// One file of the template format as written: its templates before page names and equivalents
// are resolved, each with what makes it unusable if anything does.
namespace label::stock {

struct TemplateEntry {
    StockTemplate stock; // page size only when the file gives it (size="Other")
    QString equiv;       // the part of the same brand this one copies, if any
    QString shape;       // the label element: Label-rectangle, Label-round, Label-cd, ...
    QString where;       // file and line, for messages
    QString fault;       // empty when the entry is usable
};

struct TemplateFile {
    QList<TemplateEntry> entries;
    QString fault; // the file as a whole could not be read
};

TemplateFile readTemplateFile(const QString& path);

// Page names of a paper-sizes file (the same format), by name in lower case, in millimetres.
QHash<QString, QSizeF> readPaperSizes(const QString& path);

} // namespace label::stock
