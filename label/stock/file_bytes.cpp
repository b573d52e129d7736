/*
 * Reads a whole file into memory up to a size limit, and puts into words what a path leads to when
 * it is no regular file. The reader opens first, then checks the open descriptor, then reads in
 * chunks. Failures come back as translated text in `fault`, with `bytes` empty, and not as
 * exceptions.
 */
#include "label/stock/file_bytes.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace label::stock {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct FileBytesTexts {
    Q_DECLARE_TR_FUNCTIONS(FileBytes)
};

// Regular files are not told apart here and would get the last answer, so callers rule them out
// first.
QString nodeInWords(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return FileBytesTexts::tr("a named pipe (FIFO)");
    }
    if (S_ISSOCK(mode)) {
        return FileBytesTexts::tr("a socket");
    }
    if (S_ISCHR(mode)) {
        return FileBytesTexts::tr("a character device");
    }
    if (S_ISBLK(mode)) {
        return FileBytesTexts::tr("a block device");
    }
    if (S_ISDIR(mode)) {
        return FileBytesTexts::tr("a folder");
    }
    return FileBytesTexts::tr("not a file");
}

// Closes the descriptor however the read ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor number twice, the second time perhaps after it had
    // been given to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

FileBytes readFileBytes(const QString& path, qint64 most, Pipes pipes) {
    FileBytes read;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        read.fault = FileBytesTexts::tr("could not read '%1': %2").arg(path, systemError(errno));
        return read;
    }
    struct stat node {};
    if (::fstat(fd.get(), &node) != 0) {
        read.fault = FileBytesTexts::tr("could not read '%1': %2").arg(path, systemError(errno));
        return read;
    }
    const bool pipe = S_ISFIFO(node.st_mode);
    // Checked on the descriptor and not the path, so the node judged is the one that will be read,
    // even if the path is replaced meanwhile.
    if (!S_ISREG(node.st_mode) && !(pipe && pipes == Pipes::Read)) {
        read.fault = FileBytesTexts::tr("'%1' is %2, not a template file; give a file")
                         .arg(path, nodeInWords(node.st_mode));
        return read;
    }
    // A pipe with a writer is read to its end, as a file is; one without answers at once.
    if (pipe && ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        read.fault = FileBytesTexts::tr("could not read '%1': %2").arg(path, systemError(errno));
        return read;
    }
    constexpr qint64 chunk = qint64{64} * 1024;
    while (read.bytes.size() <= most) {
        const qsizetype had = read.bytes.size();
        // Asks for at most one byte beyond the limit, which is enough to tell a file that is too
        // large from one that just fits. With `most` at 102400, the reads ask for 65536 and then
        // 36865 bytes, and a size of 102401 ends the loop.
        const qint64 want = std::min(chunk, most + 1 - had);
        read.bytes.resize(had + want);
        const ssize_t got = ::read(fd.get(), read.bytes.data() + had, static_cast<size_t>(want));
        if (got < 0 && errno == EINTR) {
            // Takes back the room made for this read, or its unfilled bytes would count as content
            // on the next round.
            read.bytes.resize(had);
            continue;
        }
        if (got < 0) {
            read.bytes.clear();
            read.fault =
                FileBytesTexts::tr("could not read '%1': %2").arg(path, systemError(errno));
            return read;
        }
        read.bytes.resize(had + got);
        if (got == 0) {
            break;
        }
    }
    if (read.bytes.size() > most) {
        read.bytes.clear();
        read.fault = FileBytesTexts::tr("'%1' is larger than %2 kB, too large for a template file")
                         .arg(path)
                         .arg(most / 1024);
    } else if (pipe && read.bytes.isEmpty()) {
        read.fault =
            FileBytesTexts::tr("nothing was written to the pipe '%1'; give the template as a file")
                .arg(path);
    }
    return read;
}

// Empty for a regular file. stat() follows links, so a link is judged by its target, and one whose
// target is gone takes the failure branch.
QString notAFile(const QString& path) {
    struct stat node {};
    if (::stat(QFile::encodeName(path).constData(), &node) != 0) {
        return FileBytesTexts::tr("a link that leads nowhere (%1)").arg(systemError(errno));
    }
    return S_ISREG(node.st_mode) ? QString() : nodeInWords(node.st_mode);
}

} // namespace label::stock
