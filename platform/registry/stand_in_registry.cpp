/*
 * Answers registry opens, queries and closes from a hive held in memory. An open resolves its root
 * handle to a hive key, follows the sub-key path from there and records the key it finds in a map
 * under a fresh number. Queries turn that number back into the key, and a close drops it from the
 * map.
 */
#include "platform/registry/stand_in_registry.h"

#include "platform/registry/reg_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace platform::registry {

namespace {

// Rights that would let the caller change a key or its security, beyond the three key rights
// that write: DELETE, WRITE_DAC, WRITE_OWNER, GENERIC_ALL and GENERIC_WRITE.
constexpr std::uint32_t changingRights =
    KeyWriteRights | 0x00010000 | 0x00040000 | 0x00080000 | 0x10000000 | 0x40000000;

// HKEY_CLASSES_ROOT to HKEY_CURRENT_USER_LOCAL_SETTINGS: closing one is a no-op that succeeds.
bool isPredefined(Handle handle) {
    // Sign extension makes these handles negative, from -2147483648 to -2147483641, so they cannot
    // meet the positive numbers that newHandle gives out.
    return handle >= static_cast<std::int32_t>(0x80000000) &&
           handle <= static_cast<std::int32_t>(0x80000007);
}

} // namespace

StandInRegistry::StandInRegistry(Hive hive) : hive_(std::move(hive)) {}

StandInRegistry::StandInRegistry(const std::filesystem::path& regFile)
    : hive_(loadRegFile(regFile)) {}

// The root is valid without being opened and has no map entry; 0, closed handles and the other
// predefined roots yield nothing.
std::optional<Hive::KeyId> StandInRegistry::keyOf(Handle handle) const {
    if (handle == LocalMachine) {
        return Hive::root;
    }
    const auto it = open_.find(handle);
    return it == open_.end() ? std::nullopt : std::optional<Hive::KeyId>(it->second);
}

Handle StandInRegistry::newHandle(Hive::KeyId key) {
    // The counter can meet a handle that is still open only after wrapping from the maximum to 1;
    // 0 is left out because it means no key.
    while (open_.contains(next_)) {
        next_ = next_ == std::numeric_limits<Handle>::max() ? 1 : next_ + 1;
    }
    const Handle handle = next_;
    open_.emplace(handle, key);
    next_ = next_ == std::numeric_limits<Handle>::max() ? 1 : next_ + 1;
    return handle;
}

long StandInRegistry::RegOpenKeyExA(Handle root, const char* subKey, std::uint32_t /*options*/,
                                    std::uint32_t desired, Handle* result) {
    if (result == nullptr) {
        return ErrorInvalidParameter;
    }
    if (root == 0) {
        return ErrorInvalidHandle;
    }
    *result = 0;
    const auto from = keyOf(root);
    if (!from) {
        return ErrorInvalidHandle;
    }
    const std::string_view path = subKey == nullptr ? "" : subKey;
    if (path.starts_with('\\')) {
        return ErrorBadPathname;
    }
    const auto key = hive_.findPath(*from, path);
    if (!key) {
        return ErrorFileNotFound;
    }
    // Tested after the lookup, so a missing key answers 2 even when write rights are asked for.
    // KeyRead, 0x20019, shares no bit with the mask and passes.
    if ((desired & changingRights) != 0) {
        return ErrorAccessDenied;
    }
    *result = path.empty() && root == LocalMachine ? LocalMachine : newHandle(*key);
    return ErrorSuccess;
}

long StandInRegistry::RegQueryValueExA(Handle key, const char* valueName, std::uint32_t* reserved,
                                       std::uint32_t* type, unsigned char* data,
                                       std::uint32_t* dataSize) {
    const auto id = keyOf(key);
    if (!id) {
        return ErrorInvalidHandle;
    }
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
        return ErrorInvalidParameter;
    }
    const Value* value = hive_.findValue(*id, valueName == nullptr ? "" : valueName);
    if (value == nullptr) {
        if (type != nullptr) {
            *type = RegNone;
        }
        return ErrorFileNotFound;
    }
    if (type != nullptr) {
        *type = value->type;
    }
    // The parser keeps no value larger than this.
    const auto needed = static_cast<std::uint32_t>(value->data.size());
    // On entry *dataSize is the buffer's capacity: with 4 and a 6-byte value the caller gets 234
    // and 6, and the type is already set.
    if (data != nullptr && needed > *dataSize) {
        *dataSize = needed;
        return ErrorMoreData;
    }
    // The data() of an empty value may be null, which memcpy must not be given even for zero
    // bytes.
    if (data != nullptr && needed != 0) {
        std::memcpy(data, value->data.data(), needed);
    }
    if (dataSize != nullptr) {
        *dataSize = needed;
    }
    return ErrorSuccess;
}

long StandInRegistry::RegCloseKey(Handle key) {
    if (isPredefined(key)) {
        return ErrorSuccess;
    }
    return open_.erase(key) == 1 ? ErrorSuccess : ErrorInvalidHandle;
}

} // namespace platform::registry
