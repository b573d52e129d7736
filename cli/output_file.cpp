#include "output_file.h"

#include <failure.h>
#include <file_replace.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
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
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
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
    Scratch() = default;
    ~Scratch() {
        if (!name_.isEmpty()) {
            ::unlink(name_.constData());
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    void created(QByteArray name) { name_ = std::move(name); }
    const char* name() const { return name_.constData(); }
    void moved() { name_.clear(); }

private:
    QByteArray name_;
};

// A name in the folder that nobody can guess ahead of the run, of one length whatever the
// final name's, so any name the folder takes can be written through it.
QByteArray randomScratchName(const QByteArray& folder) {
    const quint64 random = QRandomGenerator::system()->generate64();
    return folder + "/.velmora-" + QByteArray::number(random, 16).rightJustified(16, '0') + ".part";
}

// Another program may have the name; a fresh one is drawn, a bounded number of times.
constexpr int scratchAttempts = 64;

// A new file under a fresh random name. Nothing planted there beforehand, a link, a FIFO or a
// file, is followed or reused: creation fails on any name that is taken.
int createScratch(const QByteArray& folder, Scratch& scratch, FileDescriptor& file) {
    for (int attempt = 0; attempt < scratchAttempts; ++attempt) {
        QByteArray name = randomScratchName(folder);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            scratch.created(std::move(name));
            file.reset(fd);
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// Gives a finished unnamed file a fresh random name, for the rename over an existing file:
// linking never replaces a name, so nothing planted can be written through.
int nameScratch(const QByteArray& folder, const QByteArray& self, Scratch& scratch) {
    for (int attempt = 0; attempt < scratchAttempts; ++attempt) {
        QByteArray name = randomScratchName(folder);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            scratch.created(std::move(name));
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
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

int writeSettled(int fd, const QByteArray& bytes, Flush flush) {
    const int error = platform::writeAll(fd, bytes);
    return error != 0 ? error : settle(fd, flush);
}

int writeFile(FileDescriptor& file, const QByteArray& bytes, Flush flush) {
    const int error = writeSettled(file.get(), bytes, flush);
    const int closeError = file.close();
    return error != 0 ? error : closeError;
}

// A file without a name until it is whole: nothing at any name can be followed while it is
// written, and a crash leaves nothing behind. Invalid when this filesystem or system cannot.
FileDescriptor openUnnamed(const QByteArray& folder) {
    return FileDescriptor(::open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
}

QByteArray linkPath(const FileDescriptor& file) {
    // Linking by descriptor needs a privilege; through /proc it does not.
    return "/proc/self/fd/" + QByteArray::number(file.get());
}

// Writes the bytes into an unnamed file and puts it under the target's name: without
// `replace` in one step that refuses a name already taken (one entry added to the folder per
// label), with it through a fresh scratch name renamed over the target. False when this
// filesystem or system cannot, and the named scratch file has to do.
bool writtenUnnamed(const QByteArray& bytes, const QString& path, const QByteArray& folder,
                    const QByteArray& target, bool replace, Flush flush) {
    FileDescriptor file = openUnnamed(folder);
    if (!file.valid()) {
        return false;
    }
    int error = replace ? takeOverPermissions(file.get(), target) : 0;
    if (error == 0) {
        error = writeSettled(file.get(), bytes, flush);
    }
    if (error != 0) {
        fail(path, reasonFor(error));
    }
    const QByteArray self = linkPath(file);
    if (!replace) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) !=
            0) {
            if (errno == EEXIST) {
                throw platform::Failure(platform::Failure::PathAccess, alreadyThere(path));
            }
            return false; // no /proc, say: the named way can still work
        }
        if (const int closeError = file.close(); closeError != 0) {
            ::unlink(target.constData());
            fail(path, reasonFor(closeError));
        }
        return true;
    }
    Scratch scratch;
    if (nameScratch(folder, self, scratch) != 0) {
        return false;
    }
    error = file.close();
    if (error == 0) {
        error = moveOver(scratch, target.constData());
    }
    if (error != 0) {
        fail(path, reasonFor(error));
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
    // Beside the target, so that the final move stays on one filesystem.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    if (writtenUnnamed(bytes, path, folder, target, replace, flush)) {
        return;
    }
    Scratch scratch;
    FileDescriptor file;
    int error = createScratch(folder, scratch, file);
    if (error == 0 && replace) {
        error = takeOverPermissions(file.get(), target);
    }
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
    if (const int error = platform::writeAll(STDOUT_FILENO, bytes); error != 0) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QCoreApplication::translate("Output", "could not write to standard output: %1")
                .arg(reasonFor(error)));
    }
}

FolderSync::FolderSync(Scope scope) : scope_(scope) {}

FolderSync::FolderSync(const std::vector<QString>& folders, Scope scope) : scope_(scope) {
    for (const QString& path : folders) {
        wrote(add(path));
    }
}

FolderSync::~FolderSync() {
    for (const Folder& folder : folders_) {
        if (folder.fd >= 0) {
            ::close(folder.fd);
        }
    }
}

std::size_t FolderSync::add(const QString& path) {
    Folder folder{path};
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        folder.openError = errno;
    } else {
        folder.device = status.st_dev;
        // A filesystem reports a failed background write to every descriptor opened before
        // it, so one of them is enough to flush the whole filesystem, however many folders.
        if (scope_ == Scope::Folder || opened_.count(status.st_dev) == 0) {
            folder.fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            folder.openError = folder.fd < 0 ? errno : 0;
            if (folder.fd >= 0) {
                opened_.emplace(status.st_dev, folder.fd);
            }
        }
    }
    folders_.push_back(std::move(folder));
    return folders_.size() - 1;
}

void FolderSync::wrote(std::size_t folder) {
    folders_[folder].written = true;
}

std::vector<QString> FolderSync::finish() {
    std::map<dev_t, int> flushed; // each filesystem's answer, asked once
    const auto flushFilesystem = [&flushed](dev_t device, int fd) {
        const auto known = flushed.find(device);
        if (known != flushed.end()) {
            return known->second;
        }
        // One call per filesystem writes out every label and every link into it, where a
        // flush per file would wait for the disk once per label.
        const int error = ::syncfs(fd) == 0 ? 0 : errno;
        flushed.emplace(device, error);
        return error;
    };
    std::vector<QString> problems;
    for (const Folder& folder : folders_) {
        if (!folder.written) {
            continue; // no label of this run went into it
        }
        int error = folder.openError;
        if (error == ENOENT) {
            // A folder the labels created after the set-up is opened only now. Its entry and
            // those of any folders made above it are in other folders, so the whole filesystem
            // is flushed for it, whatever the scope, through a descriptor from before the
            // labels where there is one.
            const FileDescriptor made(::open(QFile::encodeName(folder.path).constData(),
                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat status {};
            error = !made.valid() || ::fstat(made.get(), &status) != 0 ? errno : 0;
            if (error == 0) {
                const auto earlier = opened_.find(status.st_dev);
                error = flushFilesystem(status.st_dev,
                                        earlier != opened_.end() ? earlier->second : made.get());
            }
        } else if (error == 0 && scope_ == Scope::Folder) {
            error = ::fsync(folder.fd) == 0 ? 0 : errno;
        } else if (error == 0) {
            error = flushFilesystem(folder.device, opened_.at(folder.device));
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
