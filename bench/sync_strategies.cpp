// What making a batch durable costs per label, strategy by strategy, interleaved in one run:
// each round writes COUNT label-sized files into a fresh folder the way velmora-label does
// (an unnamed file, one write, a link under its name) and then makes them durable; beside them
// the plainest way to write a file (open by name, write, close), the floor of any writer.
// usage: bench_sync FOLDER [COUNT] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// With the default 2000 files, this puts 98,940,000 bytes into each timed folder.
constexpr std::size_t labelBytes = 49'470;

enum class Strategy {
    Plain,
    None,
    Syncfs,
    FileAndFolder,
    WritebackThenFileAndFolder,
    WritebackThenSyncfs,
    WritebackThenFolderThenFiles
};

// The longest of these names are 62 characters, the width that main pads to with %-62s; a longer
// one would push its figure out of the column.
const char* nameOf(Strategy strategy) {
    switch (strategy) {
    case Strategy::Plain:
        return "open, write, close, no sync (plain floor)";
    case Strategy::None:
        return "unnamed file + link, no sync (floor)";
    case Strategy::Syncfs:
        return "syncfs at the end";
    case Strategy::FileAndFolder:
        return "fdatasync each file + fsync folder";
    case Strategy::WritebackThenFileAndFolder:
        return "sync_file_range each, fdatasync each + fsync folder at the end";
    case Strategy::WritebackThenSyncfs:
        return "sync_file_range each + syncfs at the end";
    case Strategy::WritebackThenFolderThenFiles:
        return "sync_file_range each, fsync folder + fdatasync each at the end";
    }
    return "";
}

// perror reads errno, so the tested call belongs in the argument itself, with nothing in between
// that could change errno.
void check(bool ok, const char* what) {
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

// Returns microseconds per file, the elapsed time divided by count: 2000 files in 100 ms give 50.
// Making the folder and filling the buffer come before the clock starts; opening the folder, the
// writes, the syncs and the closes all count.
double round(const std::string& folder, int count, Strategy strategy) {
    check(::mkdir(folder.c_str(), 0755) == 0, "mkdir");
    const std::vector<char> bytes(labelBytes, '\x42');
    // Descriptors whose fdatasync is put off until after the loop. Two strategies keep one here
    // per file, so COUNT has to fit under the process's limit on open descriptors. The vector's
    // name hides the system call, hence ::open below.
    std::vector<int> open;
    const auto start = std::chrono::steady_clock::now();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(dir >= 0, "open folder");
    for (int i = 0; i < count; ++i) {
        const std::string name = folder + "/label-" + std::to_string(i) + ".bmp";
        if (strategy == Strategy::Plain) {
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            check(fd >= 0, "open");
            check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
                  "write");
            ::close(fd);
            continue;
        }
        // O_TMPFILE is given the folder, not a file name: the new file lives on that folder's
        // filesystem, which must support the flag, and has no name until linkat gives it one.
        const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
        check(fd >= 0, "O_TMPFILE");
        check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
              "write");
        if (strategy == Strategy::FileAndFolder) {
            // Waits for this file's data before the file has a name, one wait per file. The names
            // are covered by the single folder fsync after the loop.
            check(::fdatasync(fd) == 0, "fdatasync");
        }
        if (strategy == Strategy::WritebackThenFileAndFolder ||
            strategy == Strategy::WritebackThenSyncfs ||
            strategy == Strategy::WritebackThenFolderThenFiles) {
            // Offset 0 with length 0 means the whole file. The call starts the write-out without
            // waiting for it and flushes no metadata, so it makes nothing durable alone; the later
            // sync still has to.
            check(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0, "sync_file_range");
        }
        // Descriptor 5 becomes "/proc/self/fd/5", a symbolic link to the unnamed file.
        // AT_SYMLINK_FOLLOW makes linkat name the file behind it rather than the link itself.
        // Unlike O_TRUNC, linkat fails if the name is taken.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        check(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0,
              "linkat");
        if (strategy == Strategy::WritebackThenFileAndFolder ||
            strategy == Strategy::WritebackThenFolderThenFiles) {
            open.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    // Here the names are flushed before the data, the reverse of the two strategies that sync the
    // folder further down.
    if (strategy == Strategy::WritebackThenFolderThenFiles) {
        check(::fsync(dir) == 0, "fsync folder");
    }
    for (const int fd : open) {
        check(::fdatasync(fd) == 0, "fdatasync");
        ::close(fd);
    }
    if (strategy == Strategy::FileAndFolder || strategy == Strategy::WritebackThenFileAndFolder) {
        check(::fsync(dir) == 0, "fsync folder");
    }
    if (strategy == Strategy::Syncfs || strategy == Strategy::WritebackThenSyncfs) {
        // Flushes the whole filesystem that holds the folder, so unwritten data of other programs
        // there adds to the figure.
        check(::syncfs(dir) == 0, "syncfs");
    }
    ::close(dir);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / count;
}

// Builds the same names as round() and must change with it, as rmdir removes only an empty folder.
// It runs outside the timed span.
void removeFolder(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        ::unlink((folder + "/label-" + std::to_string(i) + ".bmp").c_str());
    }
    ::rmdir(folder.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [COUNT] [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::vector<Strategy> strategies{Strategy::Plain,
                                           Strategy::None,
                                           Strategy::Syncfs,
                                           Strategy::FileAndFolder,
                                           Strategy::WritebackThenFileAndFolder,
                                           Strategy::WritebackThenSyncfs,
                                           Strategy::WritebackThenFolderThenFiles};
    std::vector<std::vector<double>> times(strategies.size());
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t s = 0; s < strategies.size(); ++s) {
            const std::string folder = base + "/sync-" + std::to_string(getpid()) + "-" +
                                       std::to_string(r) + "-" + std::to_string(s);
            // The index s ties a strategy to its row in times and to its folder: round 0 of Syncfs
            // ends in "-0-2".
            times[s].push_back(round(folder, count, strategies[s]));
            removeFolder(folder, count);
        }
    }
    std::printf("%d files of %zu bytes a round, %d rounds interleaved, median per file:\n", count,
                labelBytes, rounds);
    for (std::size_t s = 0; s < strategies.size(); ++s) {
        std::sort(times[s].begin(), times[s].end());
        const std::size_t half = times[s].size() / 2;
        // Five rounds give half = 2, the third of the sorted times; four rounds also give 2, and
        // the times at 1 and 2 are averaged.
        const double median =
            times[s].size() % 2 == 1 ? times[s][half] : (times[s][half - 1] + times[s][half]) / 2;
        std::printf("  %-62s %8.1f us\n", nameOf(strategies[s]), median);
    }
    return 0;
}
