#pragma once

#include "label/stock/stock_template.h"

#include <QByteArray>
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

// Forty times the catalogue's largest file (94 kB); a larger one is not a list of sheets, and
// reading it would take ten times its size in memory.
constexpr qint64 largestTemplateFile = qint64{4} * 1024 * 1024;

// A file found in a folder: only a file is read, never a pipe or a device, and at most
// largestTemplateFile bytes.
TemplateFile readTemplateFile(const QString& path);

// The same format already read, `path` naming it in messages.
TemplateFile readTemplateText(const QByteArray& bytes, const QString& path);

// Page names of a paper-sizes file (the same format), by name in lower case, in millimetres.
QHash<QString, QSizeF> readPaperSizes(const QString& path);

} // namespace label::stock
