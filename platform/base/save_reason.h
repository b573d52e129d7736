#pragma once

#include <QString>

namespace platform {

// Why a file could not be saved, from its error number (the system's, or notAFileError()'s):
// what happened and what to do, in the language of the installed translators, English without
// one. Every program's message for a failed save takes its words from here, so a cause reads
// the same in the window and on the terminal. The folder is the one the file was to go into,
// named where the cause lies there. The system's own words, when given, go in where the words
// say what happened; a message that shows them apart gives none.
QString saveFailureExplanation(int error, const QString& folder, const QString& systemWords = {});

// The window's reason: the explanation with the system's words in it and, for something that
// is not a file under the name, the advice to give another name.
QString saveFailureReason(int error, const QString& folder);

} // namespace platform
