/*
 * Answers a path lookup with the bare file name, without its folders.
 */
#include "platform/window/dir.h"

#include "platform/window/shell.h"

#include <QFileInfo>

namespace platform {

QString dir(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const QFileInfo file(nativePath(path));
    // QFileInfo follows symbolic links here, so a link to a file counts.
    if (!file.exists() || !file.isFile() || file.isHidden() ||
        file.fileName().startsWith(QLatin1Char('.'))) {
        return {};
    }
    return file.fileName();
}

} // namespace platform
