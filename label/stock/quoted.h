#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// What a message quotes of a file, held to a size a terminal line can show, so that a file of
// any size or content cannot flood the error output.
namespace label::stock {

constexpr qsizetype quotedAtMost = 80;

// The text as it is when it has at most 80 characters, else its first 80 and an ellipsis.
QString quoted(QStringView text);

// The names joined with commas, each quoted(); past the first `shown`, "and N more".
QString quotedList(const QStringList& names, qsizetype shown = 10);

} // namespace label::stock
