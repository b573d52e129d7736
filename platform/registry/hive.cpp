/*
 * Holds a tree of registry keys as a flat vector, where a key's id is its index and a parent
 * refers to its sub-keys by id. Paths are walked one component at a time, and each name is looked
 * up through a map ordering that ignores ASCII case, so reading and writing agree on which names
 * are the same. Keys are added but not removed, so an index is not reused.
 */
#include "platform/registry/hive.h"

#include <algorithm>

namespace platform::registry {

namespace {

char foldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Calls visit for each non-empty component of a "\"-separated path until it answers false.
template <typename Visit> bool forEachComponent(std::string_view path, Visit visit) {
    while (!path.empty()) {
        const auto end = std::min(path.find('\\'), path.size());
        const auto component = path.substr(0, end);
        if (!component.empty() && !visit(component)) {
            return false;
        }
        // The step over the separator is capped because the last component has none after it.
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return true;
}

} // namespace

bool NameLess::operator()(std::string_view left, std::string_view right) const {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char a, char b) {
                                            // Compared as unsigned, so bytes above 0x7F sort the
                                            // same whether or not char is signed.
                                            return static_cast<unsigned char>(foldAscii(a)) <
                                                   static_cast<unsigned char>(foldAscii(b));
                                        });
}

bool sameName(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return foldAscii(a) == foldAscii(b); });
}

Hive::Hive() : keys_(1) {}

// A path without components, such as "" or "\", finds the starting key itself.
std::optional<Hive::KeyId> Hive::findPath(KeyId from, std::string_view path) const {
    KeyId current = from;
    const bool found = forEachComponent(path, [&](std::string_view name) {
        const auto& subKeys = keys_.at(current).subKeys;
        const auto it = subKeys.find(name);
        if (it == subKeys.end()) {
            return false;
        }
        current = it->second;
        return true;
    });
    return found ? std::optional<KeyId>(current) : std::nullopt;
}

Hive::KeyId Hive::createPath(KeyId from, std::string_view path) {
    KeyId current = from;
    forEachComponent(path, [&](std::string_view name) {
        const auto& subKeys = keys_.at(current).subKeys;
        if (const auto it = subKeys.find(name); it != subKeys.end()) {
            current = it->second;
            return true;
        }
        const KeyId created = keys_.size();
        keys_.emplace_back();
        // emplace_back may have moved the keys, which leaves the subKeys reference above dangling,
        // so the parent is looked up again by its id.
        keys_.at(current).subKeys.emplace(std::string(name), created);
        current = created;
        return true;
    });
    return current;
}

const Value* Hive::findValue(KeyId id, std::string_view name) const {
    const auto& values = keys_.at(id).values;
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

void Hive::setValue(KeyId id, std::string_view name, Value value) {
    auto& values = keys_.at(id).values;
    // Looked up first because emplace would leave the old value in place when the name exists.
    if (const auto it = values.find(name); it != values.end()) {
        it->second = std::move(value);
        return;
    }
    values.emplace(std::string(name), std::move(value));
}

void Hive::removeValue(KeyId id, std::string_view name) {
    auto& values = keys_.at(id).values;
    if (const auto it = values.find(name); it != values.end()) {
        values.erase(it);
    }
}

} // namespace platform::registry
