#pragma once

#include "label/stock/stock_template.h"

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

// Whether the file at `path` is a sheet file rather than the template catalogue's XML: told by
// its content, as XML begins with '<' after a byte-order mark and white space. A file that
// cannot be read is left to the XML reader, which says why.
bool isSheetFile(const QString& path);

// The stock of a sheet file, or a message naming the file and the line at fault.
std::variant<label::stock::StockTemplate, QString> stockFromSheetFile(const QString& path);

} // namespace cli
