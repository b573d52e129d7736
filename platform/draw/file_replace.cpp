/*
 * Saves a file by filling a scratch file and renaming it over the target. In replaceFile each step
 * after the checks runs only while error is still 0, so the first failure is the one reported.
 * Scratch owns the descriptor and the name, and its destructor cleans up whatever is left on any
 * early exit.
 */
#include "file_replace.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The scratch file, removed unless it became the target.
class Scratch {
public:
    Scratch() = default;
    ~Scratch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!name_.isEmpty()) {
            ::unlink(name_.constData());
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    int create(const QByteArray& folder) {
        constexpr int attempts = 64; // another program may hold a name; a fresh one is drawn
        for (int attempt = 0; attempt < attempts; ++attempt) {
            QByteArray name = folder + "/.velmora-" +
                              QByteArray::number(QRandomGenerator::system()->generate64(), 16)
                                  .rightJustified(16, '0') +
                              ".part";
            // O_EXCL makes an existing name, even a symbolic link, fail with EEXIST. Only that
            // error is worth another name; others end the attempts at once.
            fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0666);
            if (fd_ >= 0) {
                // Set only after the open succeeds, so the destructor never removes a file that
                // someone else created.
                name_ = std::move(name);
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    int fd() const { return fd_; }

    // Closing can report a failed write on some filesystems, so its answer counts.
    int close() {
        const int result = ::close(fd_);
        // Forgotten even when closing failed, so the destructor doesn't close the number a second
        // time.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

    int renameTo(const QByteArray& target) {
        if (::rename(name_.constData(), target.constData()) != 0) {
            return errno;
        }
        // An empty name tells the destructor there is nothing to remove; otherwise it would try to
        // unlink the old scratch name.
        name_.clear();
        return 0;
    }

private:
    int fd_ = -1;
    QByteArray name_;
};

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x". The scratch file goes in this
// folder because a rename can't cross filesystems.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return ".";
    }
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

} // namespace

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
        // If 4 of 10 bytes were taken, the next round starts at the fifth with 6 left.
        data += written;
        left -= written;
    }
    return 0;
}

int replaceFile(const QByteArray& target, const QByteArray& bytes) {
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return errno;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return EISDIR;
    }
    // A rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced.
    if (exists && ::access(target.constData(), W_OK) != 0) {
        return errno;
    }
    Scratch scratch;
    int error = scratch.create(folderOf(target));
    // The mode given to open is cut by the umask, so the old permissions are set explicitly; the
    // mask drops the file type bits.
    if (error == 0 && exists && ::fchmod(scratch.fd(), existing.st_mode & 07777) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = writeAll(scratch.fd(), bytes);
    }
    // Flushed before the rename, so that a crash doesn't leave the target's name on data that
    // never reached the disk.
    if (error == 0 && ::fsync(scratch.fd()) != 0) {
        error = errno;
    }
    if (error == 0) {
        error = scratch.close();
    }
    return error == 0 ? scratch.renameTo(target) : error;
}

} // namespace platform
