/*
 * Creates a folder by trying the deepest one first, climbing to its parent only on ENOENT, and
 * tests whether one path lies below another purely as text.
 */
#include "label/batch/output_folders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace label::batch {

namespace {

bool isFolder(const QByteArray& path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

int makeFolders(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // Almost every label goes into a folder that is there already.
    if (isFolder(path)) {
        return 0;
    }
    if (::mkdir(path.constData(), 0777) == 0) {
        return 0;
    }
    int error = errno;
    if (error == ENOENT) {
        const QString parent = QFileInfo(folder).path();
        // QFileInfo gives "/" and "." as their own parent, so the recursion ends here.
        if (parent == folder) {
            return error;
        }
        if (const int parentError = makeFolders(parent); parentError != 0) {
            return parentError;
        }
        error = ::mkdir(path.constData(), 0777) == 0 ? 0 : errno;
    }
    // Another thread or program may have made it meanwhile.
    if (error == EEXIST && isFolder(path)) {
        return 0;
    }
    return error;
}

bool isBelow(const QString& path, const QString& folder) {
    if (folder == u"/") {
        return path.size() > 1 && path.startsWith(u'/');
    }
    // The separator keeps /out2/a from counting as below /out. The size test comes first, which
    // keeps the index in range and turns away both /out and /out/.
    return path.size() > folder.size() + 1 && path.startsWith(folder) &&
           path[folder.size()] == u'/';
}

} // namespace label::batch
