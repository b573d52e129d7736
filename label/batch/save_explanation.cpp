/*
 * Maps the error number of a failed save to a translated sentence of cause and remedy. A single
 * switch does the work, and numbers it does not list fall through to general advice.
 */
#include "label/batch/save_explanation.h"

#include <QCoreApplication>

#include <cerrno>

namespace label::batch {

// The number comes in as an argument instead of being read from errno here, since calls made after
// the failure could have overwritten errno. The folder is put into the text only where the place
// itself is the trouble: a read-only disk, missing permission, a missing folder or a file in the
// path.
QString saveExplanation(int error, const QString& folder) {
    switch (error) {
    case ENOSPC:
        return QCoreApplication::translate(
            "Save", "The disk is full. Delete files you no longer need, or write somewhere else.");
    // Kept apart from ENOSPC because the disk may still have room: the limit is on the user, so an
    // administrator can help.
    case EDQUOT:
        return QCoreApplication::translate(
            "Save", "Your disk quota is used up. Delete files you no longer need, or ask the "
                    "administrator for a larger quota.");
    case EFBIG:
        return QCoreApplication::translate(
            "Save", "The file would be larger than this user or filesystem may write (a file-size "
                    "limit, ulimit -f); raise the limit or write somewhere else.");
    case EROFS:
        return QCoreApplication::translate(
                   "Save",
                   "The folder '%1' is on a read-only disk; write to a disk that can be written.")
            .arg(folder);
    // Both are refusals for lack of rights, so they share one text, which also covers a file that
    // may not be replaced.
    case EACCES:
    case EPERM:
        return QCoreApplication::translate(
                   "Save",
                   "You may not write in the folder '%1' or replace the file there; check the "
                   "permissions, or write somewhere else.")
            .arg(folder);
    case ENAMETOOLONG:
        return QCoreApplication::translate(
            "Save", "The name is longer than the filesystem takes; give a shorter name.");
    case ENOENT:
        return QCoreApplication::translate(
                   "Save",
                   "The folder '%1' is not there (any more); create it, or give another one.")
            .arg(folder);
    // Unlike ENOENT, something does exist at that place, so creating the folder would not help.
    case ENOTDIR:
        return QCoreApplication::translate(
                   "Save", "A part of the path '%1' is a file, not a folder; check the path.")
            .arg(folder);
    case EISDIR:
        return QCoreApplication::translate(
            "Save", "There is a folder under that name; give the name of a file.");
    case EIO:
        return QCoreApplication::translate(
            "Save", "The disk reported an input/output error; check the disk and its cable or "
                    "connection.");
    // EMFILE is the limit of this process and ENFILE that of the whole system, so the text offers
    // a remedy for each: raising the limit or closing other programs.
    case EMFILE:
    case ENFILE:
        return QCoreApplication::translate(
            "Save", "Too many files are open; close other programs, or raise the limit on open "
                    "files (ulimit -n).");
    case ENOMEM:
        return QCoreApplication::translate(
            "Save", "There is not enough memory; close other programs and try again.");
    case ELOOP:
        return QCoreApplication::translate(
            "Save", "The path goes through too many symbolic links, or in a circle; check the "
                    "links.");
    // Also taken for 0, when no cause was recorded, so the caller always gets a text to show.
    default:
        return QCoreApplication::translate(
            "Save", "Check the folder, the free space and the permission to write.");
    }
}

} // namespace label::batch
