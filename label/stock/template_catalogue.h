#pragma once

#include "label/stock/stock_template.h"
#include "label/stock/template_file.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The templates a user can name by brand and part: the installed catalogue and the user's own
// template files, the user's winning over the catalogue's of the same brand and part.
namespace label::stock {

// Why a template cannot be used, in words for the user.
class StockError : public std::runtime_error {
public:
    explicit StockError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct CataloguePlaces {
    QStringList systemFolders; // *.xml
    QStringList userFolders;   // *.template and *.xml alike
    QString paperSizes;        // the page names' file

    // /usr/share/libglabels-3.0/templates (and /usr/local), ~/.glabels,
    // $XDG_CONFIG_HOME/libglabels/templates (~/.config when unset).
    static CataloguePlaces standard();
};

struct ListedTemplate {
    QString name;    // BRAND:PART
    QString summary; // page, grid, label size and description, or why it cannot be used
    bool usable = false;
};

class TemplateCatalogue {
public:
    explicit TemplateCatalogue(const CataloguePlaces& places);

    // A value holding a '/' or ending in .xml, .template or .sheet names a file instead of a
    // part, unless the catalogue holds it (takesAsFile()).
    static bool namesFile(const QString& value);
    // A value starting with ./, ../ or / names a file whatever the catalogue holds.
    static bool pathOnly(const QString& value);
    // Whether --template takes `value` as a file: always for pathOnly(), never for a name the
    // catalogue holds as BRAND:PART or as a part, else as namesFile() says.
    bool takesAsFile(const QString& value) const;
    // Whether `brandPart` names a template of the catalogue, BRAND:PART or a part alone.
    bool holds(const QString& brandPart) const;

    // Files in the places that look like template files but are not files (a named pipe, a
    // device, a link to one), each with what it is, in words for a warning: they are passed
    // over, never opened.
    static QStringList passedOver(const CataloguePlaces& places);

    // BRAND:PART, letter case ignored, or a part alone when one brand has it. Throws StockError
    // for an unknown part, a label that is not rectangular or a template that is broken.
    StockTemplate find(const QString& brandPart) const;

    // The one template of a file of the same format; a file the user names, so a pipe is
    // read as well.
    StockTemplate fromFile(const QString& path) const;
    // The same, already read.
    StockTemplate fromText(const QByteArray& bytes, const QString& path) const;

    // Every template whose name or description holds `word` (all for an empty word), sorted.
    QList<ListedTemplate> listing(const QString& word) const;

    int size() const;

private:
    void add(const TemplateFile& file);
    StockTemplate resolved(const TemplateEntry& entry) const;

    QList<TemplateEntry> entries_;
    QHash<QString, qsizetype> byName_; // lower-case BRAND:PART to the entry that wins
    QHash<QString, QSizeF> pages_;     // lower-case page name to its size
};

} // namespace label::stock
