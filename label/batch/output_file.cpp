#include "label/batch/output_file.h"

#include "platform/base/failure.h"
#include "platform/base/save_reason.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace label::batch {

namespace {

QString reasonFor(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString& path, int error) {
    throw platform::Failure(platform::Failure::PathAccess, saveFailure(path, error));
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

} // namespace

namespace {

// The system has no error number for it, so no words of its own either: the reason is what
// is there.
QString notAFileFailure(const QString& path, int error, const platform::NotAFile& node) {
    const QString what = platform::saveFailureExplanation(error, QFileInfo(path).absolutePath());
    // Nothing can be written into a socket by a shell's redirection.
    const QString advice =
        node.type == S_IFSOCK
            ? QCoreApplication::translate("OutputFile", "Give the name of a file.")
            : QCoreApplication::translate("OutputFile",
                                          "To write into it, give -o - and redirect the "
                                          "standard output to it: -o - > %1")
                  .arg(path);
    return QCoreApplication::translate("OutputFile", "could not save '%1'.\nReason: %2\n%3")
        .arg(path, what, advice);
}

} // namespace

QString saveFailure(const QString& path, int error) {
    if (const std::optional<platform::NotAFile> node = platform::notAFile(error)) {
        return notAFileFailure(path, error, *node);
    }
    // The system's words are the reason; the explanation, without them, what to do.
    return QCoreApplication::translate("OutputFile", "could not save '%1'.\nReason: %2\n%3")
        .arg(path, reasonFor(error),
             platform::saveFailureExplanation(error, QFileInfo(path).absolutePath()));
}

QString alreadyThere(const QString& path) {
    // --force would not replace a FIFO or a device, so it is not the advice for one.
    if (const int taken = platform::nameTakenBy(AT_FDCWD, QFile::encodeName(path));
        platform::notAFile(taken)) {
        return saveFailure(path, taken);
    }
    return QCoreApplication::translate("OutputFile",
                                       "'%1' already exists; give --force to replace it")
        .arg(path);
}

namespace {

void reportWrite(int error, const QString& path) {
    if (error == EEXIST) {
        throw platform::Failure(platform::Failure::PathAccess, alreadyThere(path));
    }
    if (error != 0) {
        fail(path, error);
    }
}

platform::Existing existing(bool replace) {
    return replace ? platform::Existing::Replace : platform::Existing::Keep;
}

} // namespace

void writeAtomically(const QByteArray& bytes, const QString& path, bool replace, Flush flush) {
    reportWrite(platform::writeAtomically(QFile::encodeName(path), bytes, existing(replace), flush),
                path);
}

void writeAtomically(const QByteArray& bytes, int folder, const QString& name, const QString& path,
                     bool replace, Flush flush) {
    reportWrite(
        platform::writeAtomically(folder, QFile::encodeName(name), bytes, existing(replace), flush),
        path);
}

void writeToStandardOutput(const QByteArray& bytes) {
    if (const int error = platform::writeAll(STDOUT_FILENO, bytes); error != 0) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QCoreApplication::translate("OutputFile", "could not write to standard output: %1")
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
    // Before this run's first label in the folder: what killed runs left there goes now.
    platform::removeKilledScratch(name);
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
                    "OutputFile",
                    "the labels in the folder '%1' may not have reached the "
                    "disk.\nReason: %2\nCheck the free space and the state of the disk.")
                    .arg(folder.path, reasonFor(error)));
        }
    }
    return problems;
}

std::vector<QString> syncFolders(const std::vector<QString>& folders) {
    return FolderSync(folders, FolderSync::Scope::Filesystem).finish();
}

} // namespace label::batch
