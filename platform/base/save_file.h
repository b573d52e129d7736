#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// Saves a file the user named in a save dialog at exactly this path: no extension is added or
// required, a link is saved through (the file it names is replaced, the link stays), and the
// file is replaced only once the whole of it is written, so a failed save leaves an existing
// file as it was. `bytes` is asked for once the name has passed its checks, so a name that
// cannot be saved under is told before any work; it may throw a Failure of its own. A failure
// is a Failure that names the path and the reason, in Japanese.
void saveFile(const QString& path, const std::function<QByteArray()>& bytes);

// The Failure saveFile throws: the path, and the reason from the words for why a save failed.
[[noreturn]] void saveFailed(const QString& path, const QString& reason);

} // namespace platform
