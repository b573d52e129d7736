#pragma once

#include <QString>

namespace label::batch {

// What a failed save's error number means for the user and what to do about it, in words
// that no other cause shares; the folder is the one the file was to go into.
QString saveExplanation(int error, const QString& folder);

} // namespace label::batch
