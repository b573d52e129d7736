#pragma once

#include <sheet_layout.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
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

    QList<QCommandLineOption> all() const;
};

struct SheetRequest {
    label::SheetGeometry geometry;
    bool cropMarks = false;
    QString media; // the named sheet's paper name for a print server; empty for a size
};

inline constexpr int maxScale = 8;

// What the sheet options ask for, or the message of a usage error: nothing without --sheet
// unless the output is a .pdf file, which is laid out on A4. A sheet that has no room for one
// label is refused here, before anything is drawn.
std::variant<std::optional<SheetRequest>, QString>
sheetRequest(const QCommandLineParser& parser, const PrintOptions& options, const QString& output);

// The bitmap scale, 1 unless --scale is given, or the message of a usage error.
std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options);

} // namespace cli
