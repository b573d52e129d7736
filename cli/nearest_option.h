#pragma once

#include <QString>
#include <QStringList>

namespace cli {

// The options the user most likely meant by `typed`, a name as the parser reports it (without
// its dashes): those a slip of the keyboard away (a letter left out, added, changed or two
// swapped; case aside), nearest first and equally near in the order of `names`. Empty when
// none is near enough to be meant; a single letter is never guessed at.
QStringList nearestOptions(const QString& typed, const QStringList& names);

// "unknown option --bakground; did you mean --background?", in the user's language.
QString unknownOptionMessage(const QString& typed, const QStringList& names);

} // namespace cli
