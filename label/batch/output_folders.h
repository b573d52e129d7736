#pragma once

#include <QString>

namespace label::batch {

// Creates the folder and every missing folder above it, as mkdir -p does, each with the
// permissions the umask leaves. Returns 0, or the errno of the step that failed.
int makeFolders(const QString& folder);

// Whether the clean absolute path names something below the clean absolute folder.
bool isBelow(const QString& path, const QString& folder);

} // namespace label::batch
