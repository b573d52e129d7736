#pragma once

#include <sheet_layout.h>
#include <stock_template.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>
#include <variant>

// The options that size a label for print: sheets of labels as PDF, and bitmaps at a multiple
// of the natural size.
namespace cli {

struct PrintOptions {
    PrintOptions();

    QCommandLineOption sheet;
    QCommandLineOption landscape;
    QCommandLineOption margin;
    QCommandLineOption gap;
    QCommandLineOption cropMarks;
    QCommandLineOption scaleTo;
    QCommandLineOption scale;
    QCommandLineOption stock;
    QCommandLineOption listTemplates;
    QCommandLineOption labelSize;
    QCommandLineOption labels;
    QCommandLineOption pitch;
    QCommandLineOption topMargin;
    QCommandLineOption leftMargin;
    QCommandLineOption noTurn;
    QCommandLineOption first;
    QCommandLineOption copies;
    QCommandLineOption outline;
    QCommandLineOption offset;

    QList<QCommandLineOption> all() const;
};

struct SheetRequest {
    label::SheetGeometry geometry;                    // without a template
    std::optional<label::stock::StockTemplate> stock; // commercial stock, cells of its own
    bool cropMarks = false;
    bool outline = false; // a thin line around each cell, for a test print on plain paper
    bool mayTurn = true;  // a label may lie turned in a tall cell
    int first = 1;        // the first sheet's first place to fill, from 1
    int copies = 1;       // each row this many times, one after another
    QPointF offset;       // everything on the page moved by this, in millimetres
};

inline constexpr int maxScale = 8;

// Whether the options and the output ask for a PDF of sheets.
bool asksForSheets(const QCommandLineParser& parser, const PrintOptions& options,
                   const QString& output);

// What the sheet options ask for, or the message of a usage error: nothing without --sheet
// unless the output is a .pdf file, which is laid out on A4. A sheet that has no room for one
// label is refused here, before anything is drawn.
std::variant<std::optional<SheetRequest>, QString>
sheetRequest(const QCommandLineParser& parser, const PrintOptions& options, const QString& output);

// The bitmap scale, 1 unless --scale is given, or the message of a usage error.
std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options);

} // namespace cli
