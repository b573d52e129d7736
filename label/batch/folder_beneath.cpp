/*
 * Finds or makes a folder below a base folder and hands it back as an open descriptor owned by a
 * FolderHandle. openFolderBeneath first asks openat2 for the whole path; when a part is missing,
 * or the kernel lacks the call, it walks the parts and makes the absent ones. Errors are told
 * apart by errno, so it has to be read or saved before another system call changes it. When a link
 * is the cause, firstLink walks the path again only to name it in the message.
 */
#include "label/batch/folder_beneath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace label::batch {

namespace {

// glibc 2.36 has no wrapper for it.
int openBeneath(int base, const QByteArray& relative) {
    // Zeroed as a whole because the kernel refuses a mode other than 0 when no file is created.
    open_how how{};
    // O_PATH gives a descriptor that serves as a starting point for the *at calls without needing
    // read permission on the folder.
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, base, relative.constData(), &how, sizeof how));
}

// One component, never through a link: the way without openat2.
int openNoLink(int folder, const QByteArray& name) {
    // O_NOFOLLOW covers the last component only, so `name` must hold no slash; a link in an
    // earlier part would be followed.
    return ::openat(folder, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QString reasonFor(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString couldNotOpen(const QString& folder, int error) {
    return QCoreApplication::translate("FolderBeneath",
                                       "could not open or create the folder '%1' (%2); check the "
                                       "names and the permissions above it")
        .arg(folder, reasonFor(error));
}

// The first link on the way to `relative`, and where it leads; empty when there is none.
std::pair<QString, QString> firstLink(int base, const QStringList& parts) {
    // A duplicate, so the loop can close its current folder at each step without closing the
    // caller's base.
    int folder = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    QString walked;
    std::pair<QString, QString> found;
    for (const QString& part : parts) {
        const QByteArray name = QFile::encodeName(part);
        walked = walked.isEmpty() ? part : walked + u'/' + part;
        struct stat status {};
        // AT_SYMLINK_NOFOLLOW describes the link itself and not its target. A part that is
        // missing, or a folder that could not be opened in the step before, ends the walk with no
        // link found.
        if (folder < 0 || ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            break;
        }
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlinkat(folder, name.constData(), target, sizeof target);
            // readlinkat does not end the target with a NUL, so the length it returns has to bound
            // the text.
            found = {walked,
                     length < 0 ? QString() : QFile::decodeName(QByteArray(target, length))};
            break;
        }
        const int next = openNoLink(folder, name);
        ::close(folder);
        folder = next;
    }
    if (folder >= 0) {
        ::close(folder);
    }
    return found;
}

QString linkRefused(const QString& shownBase, const QStringList& parts, int base, bool noOpenat2) {
    const auto [link, target] = firstLink(base, parts);
    // The second walk may find no link, for instance when it was removed meanwhile; the whole path
    // is named then.
    const QString shownLink = QDir(shownBase).filePath(link.isEmpty() ? parts.join(u'/') : link);
    if (noOpenat2) {
        return QCoreApplication::translate(
                   "FolderBeneath",
                   "'%1' is a symbolic link (to '%2'); this system cannot tell safely "
                   "where links lead (no openat2), so no link below --out-dir is "
                   "followed; give --allow-outside to follow it")
            .arg(shownLink, target);
    }
    return QCoreApplication::translate("FolderBeneath",
                                       "'%1' is a symbolic link to '%2', which leads outside the "
                                       "output folder '%3'; give --allow-outside to write there")
        .arg(shownLink, target, shownBase);
}

} // namespace

FolderHandle::~FolderHandle() {
    ::close(fd_);
}

std::shared_ptr<const FolderHandle> FolderHandle::open(const QString& path) {
    // Links in this path are followed, the last part included: the rule about links applies below
    // the base, not to the base itself.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? nullptr : std::make_shared<const FolderHandle>(fd);
}

std::variant<std::unique_ptr<FolderHandle>, QString>
openFolderBeneath(const FolderHandle& base, const QString& shownBase, const QString& relative) {
    // With no parts the loop below does nothing, and "." ends as a duplicate of the base's
    // descriptor where openat2 is missing.
    const QStringList parts = relative == u"." ? QStringList() : relative.split(u'/');
    // Almost every label goes into a folder that is there already: one call finds it.
    int fd = openBeneath(base.fd(), QFile::encodeName(relative));
    if (fd >= 0) {
        return std::make_unique<FolderHandle>(fd);
    }
    const bool noOpenat2 = errno == ENOSYS;
    // EXDEV is how RESOLVE_BENEATH reports a path that leaves the base.
    if (errno == EXDEV || errno == ELOOP) {
        return linkRefused(shownBase, parts, base.fd(), false);
    }
    // Only a missing part can be cured by making folders; a denied permission, say, is reported at
    // once.
    if (!noOpenat2 && errno != ENOENT) {
        return couldNotOpen(QDir(shownBase).filePath(relative), errno);
    }
    // Folder by folder from the base, each made where it is missing and opened from its parent.
    fd = ::fcntl(base.fd(), F_DUPFD_CLOEXEC, 0);
    QString walked;
    for (const QString& part : parts) {
        const QByteArray name = QFile::encodeName(part);
        walked = walked.isEmpty() ? part : walked + u'/' + part;
        // With openat2 the path so far is resolved from the base and not from the parent: a link
        // "a/b" to "../c" stays inside the base, but would count as leaving when resolved beneath
        // "a".
        const auto next = [&] {
            return noOpenat2 ? openNoLink(fd, name)
                             : openBeneath(base.fd(), QFile::encodeName(walked));
        };
        int opened = next();
        if (opened < 0 && errno == ENOENT) {
            // Another thread or program may make it meanwhile.
            if (::mkdirat(fd, name.constData(), 0777) != 0 && errno != EEXIST) {
                // Saved first because close may set errno itself.
                const int error = errno;
                ::close(fd);
                return couldNotOpen(QDir(shownBase).filePath(walked), error);
            }
            opened = next();
        }
        const int error = errno;
        if (opened < 0) {
            ::close(fd);
            // Without openat2 a link is refused as "not a folder" (O_NOFOLLOW with O_PATH).
            struct stat status {};
            // The earlier parts were opened without following links, so only the last part of the
            // walked path can be one here.
            const bool isLink = noOpenat2 && base.fd() >= 0 &&
                                ::fstatat(base.fd(), QFile::encodeName(walked).constData(), &status,
                                          AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISLNK(status.st_mode);
            if (isLink || (!noOpenat2 && (error == EXDEV || error == ELOOP))) {
                return linkRefused(shownBase, parts, base.fd(), noOpenat2);
            }
            return couldNotOpen(QDir(shownBase).filePath(walked), error);
        }
        ::close(fd);
        // The parent is closed and the child takes its place, so the walk holds one folder at a
        // time and the last one is handed to the caller.
        fd = opened;
    }
    return std::make_unique<FolderHandle>(fd);
}

} // namespace label::batch
