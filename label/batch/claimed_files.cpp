#include "label/batch/claimed_files.h"

#include <QFile>

#include <sys/stat.h>

namespace label::batch {

namespace {

constexpr std::size_t firstSliceCapacity = std::size_t{16} * 1024;
constexpr std::size_t bitsPerKey = 10;
constexpr int probes = 7; // with ten bits a key: about one false hit in a hundred

struct Probe {
    std::uint64_t first;
    std::uint64_t step;
};

Probe probeOf(const QByteArray& key) {
    const auto* data = key.constData();
    const auto size = static_cast<std::size_t>(key.size());
    return {qHashBits(data, size, 0x9E3779B97F4A7C15ULL),
            qHashBits(data, size, 0xC2B2AE3D27D4EB4FULL) | 1U};
}

bool notBefore(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

} // namespace

void ClaimedFiles::Filter::insert(const QByteArray& key) {
    if (slices_.empty() || slices_.back().count == slices_.back().capacity) {
        // Each slice twice the last, so the slices stay few and the false hits bounded.
        const std::size_t capacity =
            slices_.empty() ? firstSliceCapacity : slices_.back().capacity * 2;
        slices_.push_back(
            {std::vector<std::uint64_t>(capacity * bitsPerKey / 64 + 1), capacity, 0});
    }
    Slice& slice = slices_.back();
    const std::uint64_t bits = slice.bits.size() * 64;
    const Probe probe = probeOf(key);
    for (int i = 0; i < probes; ++i) {
        const std::uint64_t bit = (probe.first + probe.step * static_cast<std::uint64_t>(i)) % bits;
        slice.bits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    ++slice.count;
}

bool ClaimedFiles::Filter::mayContain(const QByteArray& key) const {
    const Probe probe = probeOf(key);
    for (const Slice& slice : slices_) {
        const std::uint64_t bits = slice.bits.size() * 64;
        bool all = true;
        for (int i = 0; i < probes && all; ++i) {
            const std::uint64_t bit =
                (probe.first + probe.step * static_cast<std::uint64_t>(i)) % bits;
            all = (slice.bits[bit / 64] >> (bit % 64) & 1U) != 0;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

ClaimedFiles::ClaimedFiles() {
    // The clock file times are taken from, so a file written from now on is never older.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &start_);
}

// A folder that is not there yet: its path text is all there is to go by.
QByteArray ClaimedFiles::pathKey(const QString& path) {
    return 'P' + QFile::encodeName(path);
}

QByteArray ClaimedFiles::keyOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    if (folder != lastFolder_) {
        lastFolder_ = folder;
        struct stat status {};
        lastFolderId_.reset();
        if (::stat(QFile::encodeName(folder).constData(), &status) == 0) {
            lastFolderId_.emplace(status.st_dev, status.st_ino);
        }
    }
    if (!lastFolderId_) {
        return pathKey(path);
    }
    QByteArray key(1, 'F');
    key.append(reinterpret_cast<const char*>(&lastFolderId_->first), sizeof(dev_t));
    key.append(reinterpret_cast<const char*>(&lastFolderId_->second), sizeof(ino_t));
    key.append(QFile::encodeName(path.mid(slash + 1)));
    return key;
}

bool ClaimedFiles::changedSinceStart(const QString& path) const {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           notBefore(status.st_ctim, start_);
}

ClaimedFiles::Claim ClaimedFiles::claim(const QString& path, qint64 line) {
    Claim claim{keyOf(path), false, std::nullopt};
    // A folder the batch itself makes is not there for its first rows, which are known by
    // their path text: a later row with that text is looked for under it too.
    const QByteArray byText = pathKey(path);
    const bool twoKeys = byText != claim.key;
    {
        const std::lock_guard lock(mutex_);
        for (const QByteArray& key : {claim.key, byText}) {
            if (const auto earlier = inFlight_.constFind(key); earlier != inFlight_.constEnd()) {
                claim.duplicate = true;
                claim.earlierOn = *earlier;
                return claim;
            }
        }
    }
    if ((written_.mayContain(claim.key) || (twoKeys && written_.mayContain(byText))) &&
        changedSinceStart(path)) {
        claim.duplicate = true;
        return claim;
    }
    written_.insert(claim.key);
    const std::lock_guard lock(mutex_);
    inFlight_.insert(claim.key, line);
    return claim;
}

void ClaimedFiles::release(const QByteArray& key) {
    const std::lock_guard lock(mutex_);
    inFlight_.remove(key);
}

} // namespace label::batch
