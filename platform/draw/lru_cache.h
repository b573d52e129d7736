#pragma once

#include <QHash>

#include <cstddef>
#include <list>
#include <utility>

namespace platform {

// Keeps the values last used, up to a capacity: a hit moves its entry to the front, a new
// entry past the capacity pushes out the one used longest ago. A batch repeats a few texts
// on many rows among texts seen once, and only this order keeps the repeated ones.
template <typename Key, typename Value> class LruCache {
public:
    explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

    // Copies start empty: entries point into their own cache's list.
    LruCache(const LruCache& other) : capacity_(other.capacity_) {}
    LruCache& operator=(const LruCache& other) {
        if (this != &other) {
            clear();
            capacity_ = other.capacity_;
        }
        return *this;
    }
    LruCache(LruCache&&) noexcept = default;
    LruCache& operator=(LruCache&&) noexcept = default;
    ~LruCache() = default;

    // The value under the key, now the most recently used. When there is none, make() gives it,
    // and past the capacity it pushes out the value used longest ago. The key is hashed once.
    template <typename Make> Value& findOrMake(const Key& key, Make&& make) {
        const Hashed hashed{key, qHash(key, seed_)};
        if (const auto found = index_.constFind(hashed); found != index_.constEnd()) {
            entries_.splice(entries_.begin(), entries_, *found);
            return entries_.front().second;
        }
        Value value = std::forward<Make>(make)();
        if (entries_.size() >= capacity_ && !entries_.empty()) {
            index_.remove(entries_.back().first);
            entries_.pop_back();
        }
        entries_.emplace_front(hashed, std::move(value));
        index_.insert(hashed, entries_.begin());
        return entries_.front().second;
    }

    std::size_t size() const { return entries_.size(); }
    void clear() {
        index_.clear();
        entries_.clear();
    }

private:
    // A key with its hash, kept so that pushing an entry out does not hash its key again.
    struct Hashed {
        Key key;
        std::size_t hash;
        friend bool operator==(const Hashed& a, const Hashed& b) {
            return a.hash == b.hash && a.key == b.key;
        }
        friend std::size_t qHash(const Hashed& hashed, std::size_t /*seed*/) { return hashed.hash; }
    };
    using Entries = std::list<std::pair<Hashed, Value>>;
    std::size_t capacity_;
    std::size_t seed_ = QHashSeed::globalSeed();
    Entries entries_;
    QHash<Hashed, typename Entries::iterator> index_;
};

} // namespace platform
