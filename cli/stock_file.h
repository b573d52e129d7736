#pragma once

#include "label/stock/stock_template.h"
#include "label/stock/template_catalogue.h"

#include <QByteArray>

#include <QString>

#include <variant>

// A sheet file: stock written by hand from the figures its box prints, one figure a line in the
// words of the stock options, as
//
//     # Avery L7160, from the box
//     name = Avery L7160
//     page = A4
//     label-size = 63.5x38.1
//     labels = 3x7
//     pitch = 66x38.1
//     top-margin = 15.15
//     left-margin = 7.2
//
// page, label-size and labels are needed; the others default as their options do. Read into the
// same figures as the options, so that both are checked alike.
namespace cli {

// What a template file holds, told by its content: the catalogue's XML begins with '<' after a
// byte-order mark and white space; a sheet file is UTF-8 text without control characters,
// with nothing but comments or with a line that names one of its figures (or one near it);
// anything else is neither, and a message about it never quotes it.
enum class TemplateText { Xml, Sheet, Neither };
TemplateText templateTextOf(const QByteArray& bytes);

// The stock of a sheet file already read, or a message naming the file and the line at fault.
std::variant<label::stock::StockTemplate, QString> stockFromSheetText(const QString& path,
                                                                      const QByteArray& bytes);

// --template FILE: the file read once (a pipe too, never a device), told apart by content and
// read as a sheet file or as the catalogue's XML, whose page names and equivalents `catalogue`
// gives.
std::variant<label::stock::StockTemplate, QString>
stockFromTemplateFile(const QString& path, const label::stock::TemplateCatalogue& catalogue);

} // namespace cli
