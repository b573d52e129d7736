#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/types.h>
#include <time.h>

namespace label::batch {

// The files a batch has claimed, so that a second row naming one of them by any path is
// refused. A file is known by its folder's device and inode plus its name, so an alias folder
// or a "./" names the same file as the plain path does.
//
// Rows still being drawn are held exactly, with their lines. Rows already written are held
// only as a filter of a few bits each, so a million rows cost about a megabyte: a hit there is
// confirmed on disk, where a label this batch wrote is a file changed since the batch began.
class ClaimedFiles {
public:
    ClaimedFiles();

    struct Claim {
        QByteArray key;                  // to release once the row is done
        bool duplicate = false;          // an earlier row of this batch has the file
        std::optional<qint64> earlierOn; // that row's line, while it is still known
    };

    // From the thread that reads the rows, or from one reading thread at a time.
    Claim claim(const QString& path, qint64 line);
    // From any thread, once the row's file is written or has failed.
    void release(const QByteArray& key);

private:
    class Filter {
    public:
        void insert(const QByteArray& key);
        bool mayContain(const QByteArray& key) const;

    private:
        struct Slice {
            std::vector<std::uint64_t> bits;
            std::size_t capacity = 0;
            std::size_t count = 0;
        };
        std::vector<Slice> slices_;
    };

    static QByteArray pathKey(const QString& path);
    QByteArray keyOf(const QString& path);
    bool changedSinceStart(const QString& path) const;

    timespec start_{};
    QString lastFolder_;
    std::optional<std::pair<dev_t, ino_t>> lastFolderId_;
    Filter written_;
    std::mutex mutex_;
    QHash<QByteArray, qint64> inFlight_;
};

} // namespace label::batch
