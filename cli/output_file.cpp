#include "output_file.h"

#include <failure.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

QString reasonFor(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw platform::Failure(
        platform::Failure::PathAccess,
        QCoreApplication::translate("Output", "could not save '%1'.\nReason: %2\nCheck the folder, "
                                              "the free space and the permission to write.")
            .arg(path, reason));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closing can report a failed write on some filesystems, so its answer counts.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Removes the scratch file unless the move to the final name took it.
class Scratch {
public:
    explicit Scratch(QByteArray name) : name_(std::move(name)) {}
    ~Scratch() {
        if (!name_.isEmpty()) {
            ::unlink(name_.constData());
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const char* name() const { return name_.constData(); }
    void moved() { name_.clear(); }

private:
    QByteArray name_;
};

int writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

// As the editor's save does: a file that is there keeps its permissions, and one the user may
// not write is not replaced behind their back.
int takeOverPermissions(int fd, const QByteArray& target) {
    struct stat existing {};
    if (::stat(target.constData(), &existing) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    if (S_ISDIR(existing.st_mode)) {
        return EISDIR;
    }
    if (::access(target.constData(), W_OK) != 0) {
        return errno;
    }
    return ::fchmod(fd, existing.st_mode & 07777) == 0 ? 0 : errno;
}

// Moves the finished file to its name only if nothing has taken that name meanwhile, so
// another program's new file is never overwritten between the check and the write.
int moveIntoFreeName(Scratch& scratch, const char* to) {
    if (::renameat2(AT_FDCWD, scratch.name(), AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        scratch.moved();
        return 0;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS) {
        return error;
    }
    // Filesystems without the exclusive rename still refuse to link over a name; the scratch
    // name then goes with its guard.
    return ::link(scratch.name(), to) == 0 ? 0 : errno;
}

int moveOver(Scratch& scratch, const char* to) {
    if (::rename(scratch.name(), to) != 0) {
        return errno;
    }
    scratch.moved();
    return 0;
}

// Either the contents are on the disk when this returns, or the disk has been asked to start
// writing them, so a batch's final flush finds little left to do.
int settle(int fd, Flush flush) {
    if (flush == Flush::Now) {
        return ::fdatasync(fd) == 0 ? 0 : errno;
    }
    // Only a hint: a filesystem that cannot take it still gets its data flushed at the end.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    return 0;
}

int writeFile(FileDescriptor& file, const QByteArray& bytes, Flush flush) {
    int error = writeAll(file.get(), bytes);
    if (error == 0) {
        error = settle(file.get(), flush);
    }
    const int closeError = file.close();
    return error != 0 ? error : closeError;
}

// A file without a name until it is whole, linked under the target's name in one step that
// refuses a name already taken: one entry added to the folder per label, where a named
// scratch file adds one and removes one. False when this filesystem or system cannot, and
// the named scratch file has to do; the error then comes from that attempt.
bool linkedWhole(const QByteArray& bytes, const QString& path, const QByteArray& target,
                 Flush flush) {
    FileDescriptor file(::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                               O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
    if (!file.valid()) {
        return false;
    }
    // Linking by descriptor needs a privilege; through /proc it does not.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
    int error = writeAll(file.get(), bytes);
    if (error == 0) {
        error = settle(file.get(), flush);
    }
    if (error != 0) {
        fail(path, reasonFor(error));
    }
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) !=
        0) {
        if (errno == EEXIST) {
            throw platform::Failure(platform::Failure::PathAccess, alreadyThere(path));
        }
        return false;
    }
    if (const int closeError = file.close(); closeError != 0) {
        ::unlink(target.constData());
        fail(path, reasonFor(closeError));
    }
    return true;
}

} // namespace

QString alreadyThere(const QString& path) {
    return QCoreApplication::translate("Output", "'%1' already exists; give --force to replace it")
        .arg(path);
}

void writeAtomically(const QByteArray& bytes, const QString& path, bool replace, Flush flush) {
    const QByteArray target = QFile::encodeName(path);
    if (!replace && linkedWhole(bytes, path, target, flush)) {
        return;
    }
    const QFileInfo info(path);
    // Beside the target, so that the final move stays on one filesystem; the process id keeps
    // two runs into one folder apart, and one run never writes one name twice.
    Scratch scratch(QFile::encodeName(
        info.dir().filePath(QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(::getpid()))));
    FileDescriptor file(
        ::open(scratch.name(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) {
        const int error = errno;
        scratch.moved(); // nothing was created
        fail(path, reasonFor(error));
    }
    int error = replace ? takeOverPermissions(file.get(), target) : 0;
    if (error == 0) {
        error = writeFile(file, bytes, flush);
    }
    if (error != 0) {
        fail(path, reasonFor(error));
    }
    error = replace ? moveOver(scratch, target.constData())
                    : moveIntoFreeName(scratch, target.constData());
    if (error == EEXIST) {
        throw platform::Failure(platform::Failure::PathAccess, alreadyThere(path));
    }
    if (error != 0) {
        fail(path, reasonFor(error));
    }
}

void writeToStandardOutput(const QByteArray& bytes) {
    if (const int error = writeAll(STDOUT_FILENO, bytes); error != 0) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QCoreApplication::translate("Output", "could not write to standard output: %1")
                .arg(reasonFor(error)));
    }
}

FolderSync::FolderSync(const std::vector<QString>& folders, Scope scope) : scope_(scope) {
    for (const QString& path : folders) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folders_.push_back({path, fd, fd < 0 ? errno : 0});
    }
}

FolderSync::~FolderSync() {
    for (const Folder& folder : folders_) {
        if (folder.fd >= 0) {
            ::close(folder.fd);
        }
    }
}

std::vector<QString> FolderSync::finish() {
    std::vector<QString> problems;
    std::set<dev_t> synced;
    for (Folder& folder : folders_) {
        // A folder the labels created after the set-up is opened only now. Its entry and those
        // of any folders made above it are in other folders, so the whole filesystem is
        // flushed for it, whatever the scope.
        bool madeSince = false;
        if (folder.openError == ENOENT) {
            folder.fd = ::open(QFile::encodeName(folder.path).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folder.openError = folder.fd < 0 ? errno : 0;
            madeSince = folder.fd >= 0;
        }
        struct stat status {};
        int error = folder.openError;
        if (error == 0 && ::fstat(folder.fd, &status) != 0) {
            error = errno;
        } else if (error == 0 && scope_ == Scope::Folder && !madeSince) {
            error = ::fsync(folder.fd) == 0 ? 0 : errno;
        } else if (error == 0 && synced.count(status.st_dev) == 0) {
            // One call per filesystem writes out every label and every link into it, where a
            // flush per file would wait for the disk once per label.
            error = ::syncfs(folder.fd) == 0 ? 0 : errno;
            if (error == 0) {
                synced.insert(status.st_dev);
            }
        }
        if (error != 0) {
            problems.push_back(
                QCoreApplication::translate(
                    "Output", "the labels in the folder '%1' may not have reached the "
                              "disk.\nReason: %2\nCheck the free space and the state of the disk.")
                    .arg(folder.path, reasonFor(error)));
        }
    }
    return problems;
}

std::vector<QString> syncFolders(const std::vector<QString>& folders) {
    return FolderSync(folders, FolderSync::Scope::Filesystem).finish();
}

} // namespace cli
