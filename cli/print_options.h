#pragma once

#include "cli/option_registry.h"

#include "label/sheet/sheet_request.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The options that size a label for print: sheets of labels as PDF, and bitmaps at a multiple
// of the natural size.
namespace cli {

struct PrintOptions {
    PrintOptions();

    DeclaredOption sheet;
    DeclaredOption landscape;
    DeclaredOption margin;
    DeclaredOption gap;
    DeclaredOption cropMarks;
    DeclaredOption scaleTo;
    DeclaredOption scale;
    DeclaredOption stock;
    DeclaredOption listTemplates;
    DeclaredOption labelSize;
    DeclaredOption labels;
    DeclaredOption pitch;
    DeclaredOption topMargin;
    DeclaredOption leftMargin;
    DeclaredOption noTurn;
    DeclaredOption first;
    DeclaredOption skip;
    DeclaredOption copies;
    DeclaredOption collate;
    DeclaredOption mirror;
    DeclaredOption outline;
    DeclaredOption offset;
    DeclaredOption corners;

    OptionRegistry declared() const;
    QList<QCommandLineOption> all() const;
};

inline constexpr int maxScale = 8;

// What the sheet options ask for, or the message of a usage error: A4 unless --sheet names
// another. A sheet that has no room for one label, or one past the limits of a layout, is
// refused here, before anything is drawn. Which options go with a sheet at all is the
// invocation's to check. What the user should know of a request that is made (a template's
// flaw passed over, print too small to read) goes to `warnings`.
std::variant<label::SheetRequest, QString>
sheetRequest(const QCommandLineParser& parser, const PrintOptions& options, QStringList& warnings);

// The bitmap scale, 1 unless --scale is given, or the message of a usage error.
std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options);

} // namespace cli
