#pragma once

#include <QString>

#include <optional>

namespace label::batch {

// The folder an output given with -o goes into, which is the user's own: it must be there,
// unless `parents` (--parents) asks for it to be made, as mkdir -p would. Nothing, or what to
// say.
std::optional<QString> prepareOwnFolder(const QString& folder, bool parents);

} // namespace label::batch
