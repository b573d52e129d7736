#include "platform/base/save_reason.h"

#include "platform/base/atomic_file.h"

#include <QCoreApplication>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

// One cause of a failed save and its words, in English; the catalogue holds their Japanese. In
// the words %1 is the folder the file was to go into and %2 the place of the system's own
// words, which the window shows there and the terminal on a line of their own.
struct Cause {
    std::array<int, 2> errors; // the same number twice where one stands alone
    const char* words;
};

constexpr std::array causes{
    Cause{
        {ENAMETOOLONG, ENAMETOOLONG},
        QT_TRANSLATE_NOOP("SaveReason",
                          "The name is longer than the filesystem takes%2; give a shorter name.")},
    Cause{{ENOSPC, ENOSPC},
          QT_TRANSLATE_NOOP("SaveReason", "The disk is full%2. Delete files you no longer need, "
                                          "or write somewhere else.")},
    Cause{{EDQUOT, EDQUOT},
          QT_TRANSLATE_NOOP("SaveReason",
                            "Your disk quota is used up%2. Delete files you no longer need, or ask "
                            "the administrator for a larger quota.")},
    Cause{{EFBIG, EFBIG},
          QT_TRANSLATE_NOOP("SaveReason",
                            "The file would be larger than this user or filesystem may write (a "
                            "file-size limit, ulimit -f)%2; raise the limit or write somewhere "
                            "else.")},
    Cause{{EACCES, EPERM},
          QT_TRANSLATE_NOOP("SaveReason",
                            "You may not write in the folder '%1' or replace the file there%2; "
                            "check the permissions, or write somewhere else.")},
    Cause{{EROFS, EROFS},
          QT_TRANSLATE_NOOP("SaveReason", "The folder '%1' is on a read-only disk%2; write to a "
                                          "disk that can be written.")},
    Cause{{ENOENT, ENOENT},
          QT_TRANSLATE_NOOP("SaveReason", "The folder '%1' is not there (any more)%2; create it, "
                                          "or give another one.")},
    Cause{{ENOTDIR, ENOTDIR},
          QT_TRANSLATE_NOOP("SaveReason",
                            "A part of the path '%1' is a file, not a folder%2; check the path.")},
    Cause{{EISDIR, EISDIR},
          QT_TRANSLATE_NOOP("SaveReason",
                            "There is a folder under that name%2; give the name of a file.")},
    Cause{{ELOOP, ELOOP},
          QT_TRANSLATE_NOOP("SaveReason", "The path goes through too many symbolic links, or in "
                                          "a circle%2; check the links.")},
    // What a filesystem such as FAT answers for a character it cannot hold in a name.
    Cause{{EILSEQ, EINVAL},
          QT_TRANSLATE_NOOP("SaveReason", "The name holds a character that the filesystem does "
                                          "not take%2; give another name.")},
    Cause{{ETXTBSY, EBUSY},
          QT_TRANSLATE_NOOP("SaveReason", "The file is in use%2; close the program that uses it "
                                          "and try again.")},
    Cause{{EIO, EIO},
          QT_TRANSLATE_NOOP("SaveReason", "The disk reported an input/output error%2; check the "
                                          "disk and its cable or connection.")},
    Cause{{EMFILE, ENFILE},
          QT_TRANSLATE_NOOP("SaveReason", "Too many files are open%2; close other programs, or "
                                          "raise the limit on open files (ulimit -n).")},
    Cause{{ENOMEM, ENOMEM},
          QT_TRANSLATE_NOOP("SaveReason", "There is not enough memory%2; close other programs and "
                                          "try again.")},
};

QString translated(const char* words) {
    return QCoreApplication::translate("SaveReason", words);
}

// An error of no known cause: beside the system's words there is only what happened to say;
// without them, where to look.
QString unknownCause(const QString& bracketedWords) {
    if (bracketedWords.isEmpty()) {
        return translated(QT_TRANSLATE_NOOP(
            "SaveReason", "Check the folder, the free space and the permission to write."));
    }
    return translated(QT_TRANSLATE_NOOP("SaveReason", "Writing stopped part way%2."))
        .replace(QLatin1String("%2"), bracketedWords);
}

QString nodeName(mode_t type) {
    switch (type) {
    case S_IFIFO:
        return translated(QT_TRANSLATE_NOOP("SaveReason", "a FIFO (named pipe)"));
    case S_IFSOCK:
        return translated(QT_TRANSLATE_NOOP("SaveReason", "a socket"));
    case S_IFCHR:
        return translated(QT_TRANSLATE_NOOP("SaveReason", "a character device"));
    case S_IFBLK:
        return translated(QT_TRANSLATE_NOOP("SaveReason", "a block device"));
    default:
        return translated(QT_TRANSLATE_NOOP("SaveReason", "a special file"));
    }
}

// The system has no error number for it, so no words of its own either.
QString notAFileExplanation(const NotAFile& node) {
    return (node.link
                ? translated(QT_TRANSLATE_NOOP(
                      "SaveReason", "it is a symbolic link to %1, not to a file; only a file "
                                    "is replaced, so it was left as it is."))
                : translated(QT_TRANSLATE_NOOP("SaveReason", "it is %1, not a file; only a file is "
                                                             "replaced, so it was left as it is.")))
        .arg(nodeName(node.type));
}

} // namespace

QString saveFailureExplanation(int error, const QString& folder, const QString& systemWords) {
    if (const std::optional<NotAFile> node = notAFile(error)) {
        return notAFileExplanation(*node);
    }
    const QString bracketed =
        systemWords.isEmpty()
            ? QString()
            : translated(QT_TRANSLATE_NOOP("SaveReason", " (%1)")).arg(systemWords);
    for (const Cause& cause : causes) {
        if (cause.errors[0] == error || cause.errors[1] == error) {
            // Not arg(): words without %1 would take the folder for their %2.
            return translated(cause.words)
                .replace(QLatin1String("%2"), bracketed)
                .replace(QLatin1String("%1"), folder);
        }
    }
    return unknownCause(bracketed);
}

QString saveFailureReason(int error, const QString& folder) {
    QString reason =
        saveFailureExplanation(error, folder, QString::fromLocal8Bit(std::strerror(error)));
    if (notAFile(error)) {
        reason += translated(QT_TRANSLATE_NOOP("SaveReason", " Give another name."));
    }
    return reason;
}

} // namespace platform
