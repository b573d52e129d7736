#pragma once

#include <QString>

namespace cli {

// Columns a terminal gives the text: two for each wide (CJK) character, one for the others.
int displayWidth(const QString& text);

// The --help text with every line within `columns` terminal columns. Qt wraps an option's
// description by counting characters, so a Japanese one runs to twice the width; each such
// description is wrapped again by columns, between words or between any two Japanese characters
// but never before a closing mark or after an opening one. Lines that fit are left as they are.
QString fitToColumns(const QString& help, int columns);

} // namespace cli
