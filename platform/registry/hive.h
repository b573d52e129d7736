#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// A value as the A-functions answer it: string types hold ANSI bytes with their terminating zero.
struct Value {
    std::uint32_t type = 0;
    std::vector<unsigned char> data;

    friend bool operator==(const Value&, const Value&) = default;
};

// Key and value names compare without regard to case, as on Windows. Windows folds case over all
// of Unicode; this folds ASCII letters only, so other letters must match exactly.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

bool sameName(std::string_view left, std::string_view right);

// One root key and everything under it. Keys are addressed by id, so that an id stays valid
// however the hive is moved or grows.
class Hive {
public:
    using KeyId = std::size_t;
    static constexpr KeyId root = 0;

    struct Key {
        std::map<std::string, KeyId, NameLess> subKeys;
        std::map<std::string, Value, NameLess> values;
    };

    Hive();

    // Paths are "\"-separated; empty components are passed over, as Windows does.
    std::optional<KeyId> findPath(KeyId from, std::string_view path) const;
    KeyId createPath(KeyId from, std::string_view path);

    const Key& key(KeyId id) const { return keys_.at(id); }
    const Value* findValue(KeyId id, std::string_view name) const;
    // A name that is already there, spelt in another case, keeps its first spelling.
    void setValue(KeyId id, std::string_view name, Value value);
    void removeValue(KeyId id, std::string_view name);

    bool empty() const { return keys_.size() == 1 && keys_.front().values.empty(); }

private:
    std::vector<Key> keys_;
};

} // namespace platform::registry
