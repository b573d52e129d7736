// Loaded with LD_PRELOAD, makes system calls fail or stop as filesystems and kernels this
// machine does not have would, each way chosen by an environment variable:
//
//   VELMORA_SHIM_NO_TMPFILE=1      open(O_TMPFILE) fails with EOPNOTSUPP, as on FAT or NFS
//   VELMORA_SHIM_NO_OPENAT2=1      the openat2 system call fails with ENOSYS, as before Linux 5.6
//   VELMORA_SHIM_FOLDER=PATH       the folder the next three act in (files directly in it)
//   VELMORA_SHIM_CREATE_ERROR=N    creating a file there fails with errno N (EROFS, say)
//   VELMORA_SHIM_WRITE_ERROR=N     writing to a file there fails with errno N (EDQUOT, say)
//   VELMORA_SHIM_FAILED_MARK=PATH  the file PATH is made at the first write that fails so
//   VELMORA_SHIM_ON_WRITE=kill     the process is killed by SIGKILL after its first write there
//   VELMORA_SHIM_ON_WRITE=hang     the first write there is made, then the thread sleeps for good
//   VELMORA_SHIM_ON_WRITE=wait     after the first write there, the file VELMORA_SHIM_RELEASE
//                                  with ".held" added is made, and the write returns only once
//                                  VELMORA_SHIM_RELEASE itself is there
//   VELMORA_SHIM_ON_RENAME=kill    the process is killed by SIGKILL as it renames a file into
//                                  the folder, before the rename
//   VELMORA_SHIM_ON_RENAME=wait    that rename waits as VELMORA_SHIM_ON_WRITE=wait does
//
// Nothing else changes; every other call goes on to the C library.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

int errorFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value == nullptr ? 0 : std::atoi(value);
}

std::string linkOf(const std::string& path) {
    char buffer[4096];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// Whether the folder the path names a file in is the chosen one.
bool inChosenFolder(int folder, const char* path) {
    const char* chosen = std::getenv("VELMORA_SHIM_FOLDER");
    if (chosen == nullptr || path == nullptr) {
        return false;
    }
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        full = (folder == AT_FDCWD ? linkOf("/proc/self/cwd")
                                   : linkOf("/proc/self/fd/" + std::to_string(folder))) +
               "/" + full;
    }
    std::string parent = full.substr(0, full.rfind('/'));
    if (full.size() >= 2 && full.compare(full.size() - 2, 2, "/.") == 0) {
        parent = full.substr(0, full.size() - 2); // O_TMPFILE opens the folder itself
    }
    return parent == chosen;
}

bool isTmpfile(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// The answer for an open of the path, or 0 to let it through.
int openError(int folder, const char* path, int flags) {
    if (isTmpfile(flags) && set("VELMORA_SHIM_NO_TMPFILE")) {
        return EOPNOTSUPP;
    }
    if ((isTmpfile(flags) || (flags & O_CREAT) != 0) && inChosenFolder(folder, path)) {
        return errorFrom("VELMORA_SHIM_CREATE_ERROR");
    }
    return 0;
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || isTmpfile(flags) ? static_cast<mode_t>(va_arg(arguments, int))
                                                      : 0;
}

// A write to a regular file directly in the chosen folder, named or not.
bool writesInChosenFolder(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::string name = linkOf("/proc/self/fd/" + std::to_string(fd));
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() &&
        name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
        name.resize(name.size() - deleted.size());
    }
    return inChosenFolder(AT_FDCWD, name.c_str());
}

// Makes the file VELMORA_SHIM_RELEASE with ".held" added, once, and returns only once
// VELMORA_SHIM_RELEASE itself is there.
void holdUntilReleased() {
    static std::atomic<bool> held{false};
    const char* release = std::getenv("VELMORA_SHIM_RELEASE");
    if (release != nullptr && !held.exchange(true)) {
        const std::string mark = std::string(release) + ".held";
        close(next<int (*)(const char*, int, ...)>("open")(mark.c_str(), O_WRONLY | O_CREAT, 0644));
        while (access(release, F_OK) != 0) {
            usleep(10000);
        }
    }
}

// Fails the open as chosen, or passes it on to the C library's function of that name (the
// ones whose name has "at" take the folder first).
int checkedOpen(const char* name, int folder, const char* path, int flags, mode_t mode) {
    if (const int error = openError(folder, path, flags); error != 0) {
        errno = error;
        return -1;
    }
    if (std::strstr(name, "at") != nullptr) {
        return next<int (*)(int, const char*, int, ...)>(name)(folder, path, flags, mode);
    }
    return next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return checkedOpen("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return checkedOpen("open64", AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return checkedOpen("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return checkedOpen("openat64", folder, path, flags, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (size == 0 || !writesInChosenFolder(fd)) {
        return real(fd, data, size);
    }
    if (const int error = errorFrom("VELMORA_SHIM_WRITE_ERROR"); error != 0) {
        static std::atomic<bool> marked{false};
        const char* mark = std::getenv("VELMORA_SHIM_FAILED_MARK");
        if (mark != nullptr && !marked.exchange(true)) {
            close(next<int (*)(const char*, int, ...)>("open")(mark, O_WRONLY | O_CREAT, 0644));
        }
        errno = error;
        return -1;
    }
    const char* onWrite = std::getenv("VELMORA_SHIM_ON_WRITE");
    if (onWrite == nullptr) {
        return real(fd, data, size);
    }
    const ssize_t written = real(fd, data, size);
    if (std::strcmp(onWrite, "kill") == 0) {
        raise(SIGKILL);
    }
    if (std::strcmp(onWrite, "wait") == 0) {
        holdUntilReleased();
    }
    if (std::strcmp(onWrite, "hang") == 0) {
        for (;;) {
            pause();
        }
    }
    return written;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    const char* onRename = std::getenv("VELMORA_SHIM_ON_RENAME");
    if (onRename != nullptr && inChosenFolder(toFolder, to)) {
        if (std::strcmp(onRename, "kill") == 0) {
            raise(SIGKILL);
        }
        if (std::strcmp(onRename, "wait") == 0) {
            holdUntilReleased();
        }
    }
    return real(fromFolder, from, toFolder, to);
}

long syscall(long number, ...) {
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (long& argument : a) {
        argument = va_arg(arguments, long);
    }
    va_end(arguments);
    if (number == SYS_openat2 && set("VELMORA_SHIM_NO_OPENAT2")) {
        errno = ENOSYS;
        return -1;
    }
    return next<long (*)(long, ...)>("syscall")(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

} // extern "C"
