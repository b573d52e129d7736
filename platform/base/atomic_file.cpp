#include "platform/base/atomic_file.h"

#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// ".velmora-" + 16 hex digits + ".part"
constexpr std::size_t scratchNameLength = 30;

// The scratch names a fatal signal's handler removes. A signal handler can only reach what is
// global; each slot is claimed and freed with atomics, so the handler never takes a lock and
// never sees a half-written name (the folder is published after the name).
struct ScratchSlot {
    std::atomic<int> folder{-1}; // -1 free, -2 being filled, else the folder's descriptor
    std::array<char, scratchNameLength + 1> name{};
};
constexpr std::size_t slotCount = 256;
std::array<ScratchSlot, slotCount> scratchSlots; // NOLINT: reached from a signal handler

// -1 when every slot is taken: the file is then written all the same, only a fatal signal
// would leave it.
int claimSlot(int folder, const QByteArray& name) {
    for (std::size_t i = 0; i < slotCount; ++i) {
        int expected = -1;
        if (scratchSlots[i].folder.compare_exchange_strong(expected, -2)) {
            std::memcpy(scratchSlots[i].name.data(), name.constData(), scratchNameLength);
            scratchSlots[i].name[scratchNameLength] = '\0';
            scratchSlots[i].folder.store(folder, std::memory_order_release);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void freeSlot(int& slot) {
    if (slot >= 0) {
        scratchSlots[static_cast<std::size_t>(slot)].folder.store(-1, std::memory_order_release);
        slot = -1;
    }
}

// A name in the folder that nobody can guess ahead of the run, of one length whatever the
// final name's, so any name the folder takes can be written through it.
QByteArray randomScratchName() {
    const quint64 random = QRandomGenerator::system()->generate64();
    return ".velmora-" + QByteArray::number(random, 16).rightJustified(16, '0') + ".part";
}

bool isScratchName(const char* name) {
    constexpr std::string_view start = ".velmora-";
    constexpr std::string_view end = ".part";
    const std::string_view whole(name);
    if (whole.size() != scratchNameLength || !whole.starts_with(start) || !whole.ends_with(end)) {
        return false;
    }
    const std::string_view digits = whole.substr(start.size(), 16);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Long enough for any writer to have locked the scratch file it has just created.
constexpr time_t unchangedSeconds = 60;

// A write lock on the whole file, or the question whether another holds one.
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// The scratch file under the name is a killed run's: of this user, unchanged for a while, and
// locked by nobody. A filesystem without locks answers nothing, and nothing is taken.
bool leftByAKilledRun(int folder, const char* name, time_t now) {
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid() || now - named.st_mtim.tv_sec < unchangedSeconds) {
        return false;
    }
    const int fd =
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    struct flock lock = wholeFile(F_WRLCK);
    const bool free = ::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino &&
                      opened.st_dev == named.st_dev && ::fcntl(fd, F_OFD_GETLK, &lock) == 0 &&
                      lock.l_type == F_UNLCK;
    ::close(fd);
    return free;
}

// Another program may have the name; a fresh one is drawn, a bounded number of times.
constexpr int scratchAttempts = 64;

// Linking an unnamed file by its descriptor needs a privilege; through /proc it does not.
QByteArray procPath(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// Asked once: a batch would otherwise ask for every label.
bool procIsThere() {
    static const bool there = ::access("/proc/self/fd", X_OK) == 0;
    return there;
}

// Above the largest error number the system has, and apart from the file types' bits.
constexpr int notAFileBase = 1 << 24;

// Why a node that is there, as a link leads to it, is not replaced; 0 for a file.
int refusalOf(int folder, const QByteArray& name, const struct stat& there) {
    if (S_ISREG(there.st_mode)) {
        return 0;
    }
    if (S_ISDIR(there.st_mode)) {
        return EISDIR;
    }
    struct stat own {};
    const bool link =
        ::fstatat(folder, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    return notAFileError({there.st_mode & S_IFMT, link});
}

} // namespace

int notAFileError(NotAFile node) {
    return notAFileBase + static_cast<int>(node.type & S_IFMT) + (node.link ? 1 : 0);
}

std::optional<NotAFile> notAFile(int error) {
    const int bits = error - notAFileBase;
    if (bits < 0 || (bits & ~static_cast<int>(S_IFMT | 1)) != 0 || (bits & S_IFMT) == 0) {
        return std::nullopt;
    }
    return NotAFile{static_cast<mode_t>(bits & S_IFMT), (bits & 1) != 0};
}

int nameTakenBy(int folder, const QByteArray& name) {
    struct stat there {};
    if (::fstatat(folder, name.constData(), &there, 0) != 0) {
        struct stat own {};
        // A link that leads nowhere still holds the name.
        return ::fstatat(folder, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : 0;
    }
    const int refusal = refusalOf(folder, name, there);
    return refusal == 0 ? EEXIST : refusal;
}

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

AtomicFile::AtomicFile(int folder, const QByteArray& name, Existing existing)
    : name_(name), existing_(existing) {
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0) {
        fail(errno);
        return;
    }
    // A file that is there keeps its permissions, and one the user may not write is not
    // replaced behind their back. One that is kept needs no look ahead: the link or rename
    // refuses a name that is taken, and a batch would ask once a label.
    struct stat there {};
    const bool exists =
        existing_ == Existing::Replace && ::fstatat(folder_, name_.constData(), &there, 0) == 0;
    if (existing_ == Existing::Replace && !exists && errno != ENOENT) {
        fail(errno);
        return;
    }
    // A FIFO or a device would lose its node, and standard output through a link its
    // output: only a file is replaced, the check made where a link leads.
    if (const int refusal = exists ? refusalOf(folder_, name_, there) : 0; refusal != 0) {
        fail(refusal);
        return;
    }
    if (exists && existing_ == Existing::Keep) {
        fail(EEXIST);
        return;
    }
    if (exists && ::faccessat(folder_, name_.constData(), W_OK, 0) != 0) {
        fail(errno);
        return;
    }
    // No name until it is whole: nothing at any name can be followed while it is written,
    // and a killed process leaves nothing.
    if (procIsThere()) {
        fd_ = ::openat(folder_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; fd_ < 0 && attempt < scratchAttempts; ++attempt) {
        QByteArray scratch = randomScratchName();
        fd_ = ::openat(folder_, scratch.constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            scratch_ = std::move(scratch);
            slot_ = claimSlot(folder_, scratch_);
            holdLock();
        } else if (errno != EEXIST) {
            fail(errno);
            return;
        }
    }
    if (fd_ < 0) {
        fail(EEXIST);
        return;
    }
    if (exists && S_ISREG(there.st_mode) && ::fchmod(fd_, there.st_mode & 07777) != 0) {
        fail(errno);
    }
}

AtomicFile::~AtomicFile() {
    abandon();
}

// On a descriptor of its own, so that the lock outlives the close of the one written through,
// whose answer is wanted before the rename. Without locks (ENOLCK) nothing is held, and the
// file is only kept from the cleaning by being fresh.
void AtomicFile::holdLock() {
    struct flock lock = wholeFile(F_WRLCK);
    if (held_ < 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0) {
        held_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    }
}

bool AtomicFile::fail(int error) {
    error_ = error;
    abandon();
    return false;
}

void AtomicFile::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!scratch_.isEmpty()) {
        ::unlinkat(folder_, scratch_.constData(), 0);
        scratch_.clear();
    }
    freeSlot(slot_);
    if (held_ >= 0) {
        ::close(held_); // only now that the scratch file has no name
        held_ = -1;
    }
    if (folder_ >= 0) {
        ::close(folder_);
        folder_ = -1;
    }
    if (error_ == 0) {
        error_ = ECANCELED; // nothing more can be written or committed
    }
}

int AtomicFile::write(const QByteArray& bytes) {
    if (error_ == 0) {
        if (const int error = writeAll(fd_, bytes); error != 0) {
            fail(error);
        }
    }
    return error_;
}

int AtomicFile::linkUnnamedAt(const char* name) const {
    return ::linkat(AT_FDCWD, procPath(fd_).constData(), folder_, name, AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

// Gives the finished unnamed file a fresh random name, for the rename over an existing file:
// linking never replaces a name, so nothing planted can be written through.
int AtomicFile::nameScratch() {
    for (int attempt = 0; attempt < scratchAttempts; ++attempt) {
        QByteArray scratch = randomScratchName();
        const int error = linkUnnamedAt(scratch.constData());
        if (error == 0) {
            scratch_ = std::move(scratch);
            slot_ = claimSlot(folder_, scratch_);
            return 0;
        }
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

// Moves the finished scratch file to its name: over the file there when replacing, else only
// if nothing has taken the name meanwhile, so another program's new file is never
// overwritten between the check and the write.
int AtomicFile::moveScratchToName() {
    if (existing_ == Existing::Replace) {
        if (::renameat(folder_, scratch_.constData(), folder_, name_.constData()) != 0) {
            return errno;
        }
    } else if (::renameat2(folder_, scratch_.constData(), folder_, name_.constData(),
                           RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) {
            return errno;
        }
        // Filesystems without the exclusive rename still refuse to link over a name; the
        // scratch name then goes with abandon().
        if (::linkat(folder_, scratch_.constData(), folder_, name_.constData(), 0) != 0) {
            return errno;
        }
        return 0;
    }
    freeSlot(slot_);
    scratch_.clear();
    return 0;
}

int AtomicFile::commit(Flush flush) {
    if (error_ != 0) {
        return error_;
    }
    if (flush == Flush::Now) {
        if (::fdatasync(fd_) != 0) {
            fail(errno);
            return error_;
        }
    } else {
        // Only a hint: a filesystem that cannot take it still gets its data flushed at the end.
        ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    int error = 0;
    if (unnamed_ && existing_ == Existing::Keep) {
        // One step that refuses a name already taken: one entry added to the folder.
        error = linkUnnamedAt(name_.constData());
        if (error == 0) {
            // Closing can report a failed write on some filesystems, so its answer counts.
            if (::close(std::exchange(fd_, -1)) != 0) {
                error = errno;
                ::unlinkat(folder_, name_.constData(), 0);
            }
        }
    } else {
        if (unnamed_) {
            holdLock();
            error = nameScratch();
        }
        if (error == 0 && ::close(std::exchange(fd_, -1)) != 0) {
            error = errno;
        }
        if (error == 0) {
            error = moveScratchToName();
        }
    }
    if (error == EEXIST) {
        // The name itself says why: a folder or a special file is named in the message.
        if (const int taken = nameTakenBy(folder_, name_); taken != 0) {
            error = taken;
        }
    }
    if (error != 0) {
        fail(error);
        return error_;
    }
    abandon(); // only the folder's descriptor is left to close
    error_ = 0;
    return 0;
}

int writeAtomically(int folder, const QByteArray& name, const QByteArray& bytes, Existing existing,
                    Flush flush) {
    AtomicFile file(folder, name, existing);
    if (file.write(bytes) != 0) {
        return file.error();
    }
    return file.commit(flush);
}

int writeAtomically(const QByteArray& path, const QByteArray& bytes, Existing existing,
                    Flush flush) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folderPath =
        slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : path.left(slash));
    const QByteArray name = slash < 0 ? path : path.mid(slash + 1);
    if (name.isEmpty()) {
        return EISDIR;
    }
    const int folder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return errno;
    }
    const int error = writeAtomically(folder, name, bytes, existing, flush);
    ::close(folder);
    return error;
}

void removeKilledScratch(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const entries = fd < 0 ? nullptr : ::fdopendir(fd);
    if (entries == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        if (isScratchName(entry->d_name) && leftByAKilledRun(fd, entry->d_name, now)) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

void removeKilledScratch(const QByteArray& folderPath) {
    const int folder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        removeKilledScratch(folder);
        ::close(folder);
    }
}

void removeScratchFiles() noexcept {
    for (ScratchSlot& slot : scratchSlots) {
        const int folder = slot.folder.load(std::memory_order_acquire);
        if (folder >= 0) {
            ::unlinkat(folder, slot.name.data(), 0);
        }
    }
}

} // namespace platform
