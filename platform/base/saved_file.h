#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Saves the bytes `make` gives as the file at exactly this path, the one the user chose: the
// name is checked before anything is made, a link is saved through (the file it names is
// replaced, the link stays), and a file already there is replaced only once the new one is
// whole on the disk, so a failed save leaves it as it was and nothing half-written beside it.
// A failure is a Failure (PathAccess) naming the path and the reason, in Japanese; `make` may
// throw its own through saveFailed().
void saveFile(const QString& path, const std::function<QByteArray()>& make);

// The failure of a save to `path`, for `reason` in Japanese.
[[noreturn]] void saveFailed(const QString& path, const QString& reason);

} // namespace platform
