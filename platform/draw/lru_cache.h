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

    // The value under the key, now the most recently used; null when there is none.
    Value* find(const Key& key) {
        const auto found = index_.constFind(key);
        if (found == index_.constEnd()) {
            return nullptr;
        }
        entries_.splice(entries_.begin(), entries_, *found);
        return &entries_.front().second;
    }

    // Stores the value under a key that find() did not know.
    Value& insert(const Key& key, Value value) {
        if (entries_.size() >= capacity_ && !entries_.empty()) {
            index_.remove(entries_.back().first);
            entries_.pop_back();
        }
        entries_.emplace_front(key, std::move(value));
        index_.insert(key, entries_.begin());
        return entries_.front().second;
    }

    std::size_t size() const { return entries_.size(); }
    void clear() {
        index_.clear();
        entries_.clear();
    }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    std::size_t capacity_;
    Entries entries_;
    QHash<Key, typename Entries::iterator> index_;
};

} // namespace platform
