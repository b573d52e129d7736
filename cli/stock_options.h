#pragma once

#include "label/stock/stock_template.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The values of the options that describe commercial label stock and how a run uses a sheet
// of it, each read from its text into millimetres or a count, or the message of a usage error.
namespace cli {

struct SideMargins {
    double top = 10;
    double right = 10;
    double bottom = 10;
    double left = 10;
};

// --margin ALL or TOP,RIGHT,BOTTOM,LEFT; two or three values are refused, so that nothing
// reads like --gap ACROSS,DOWN.
std::variant<SideMargins, QString> sideMargins(const QString& text);

// --offset X,Y in millimetres, either may be negative.
std::variant<QPointF, QString> pageOffset(const QString& text);

// A whole number from `least` to `most` for --`option`.
std::variant<int, QString> countOption(const QString& option, const QString& text, int least,
                                       int most);

// A sheet's box as it prints it, one option a figure: the page, the label size WxH, the
// labels across and down CxR, the pitch across and down HxV (default: the label size), and
// the top and left margins (default: the grid centred on the page).
struct StockFigures {
    QString name; // for messages and the summary
    QSizeF page;
    QString labelSize;
    QString labels;
    std::optional<QString> pitch;
    std::optional<QString> topMargin;
    std::optional<QString> leftMargin;
    // Where each figure was written, by its option's name, as FILE:LINE; a figure not in the
    // map came from its option.
    QHash<QString, QString> places = {};

    // How a message names the figure: --label-size, or FILE:LINE: label-size.
    QString named(const char* option) const;
    // A message about the figures as a whole, led by the place of `option` when it has one.
    QString placed(const char* option, const QString& message) const;
};

// A page as --sheet names one: A4, A5, Letter, Legal, or WxH in millimetres.
std::optional<QSizeF> stockPage(const QString& text);

std::variant<label::stock::StockTemplate, QString> stockFromFigures(const StockFigures& figures);

// --template BRAND:PART or FILE, looked up in the installed catalogue and the user's own
// templates.
std::variant<label::stock::StockTemplate, QString> stockFromCatalogue(const QString& value);

// What the catalogue passed over (a pipe or a device among its files, say), as warnings, when
// --template `value` (or --list-templates, with an empty value) reads the catalogue.
QStringList catalogueWarnings(const QString& value);

// --list-templates [WORD]: one line a usable template, BRAND:PART first as a shell word (quoted
// where it holds a space or another character a shell reads), then two spaces.
QStringList templateListing(const QString& word);

} // namespace cli
