#pragma once

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>

namespace platform::registry {

// The registry on systems other than Windows: a read-only HKEY_LOCAL_MACHINE made from a parsed
// hive, and the handles opened on it. Other roots are unknown (6). The hive is a view of a file
// that the process cannot write through it, so, as HKEY_LOCAL_MACHINE answers a standard user on
// Windows, opening with any right to change a key is refused (5).
class StandInRegistry final : public Registry {
public:
    explicit StandInRegistry(Hive hive);
    explicit StandInRegistry(const std::filesystem::path& regFile);

    long RegOpenKeyExA(Handle root, const char* subKey, std::uint32_t options,
                       std::uint32_t desired, Handle* result) override;
    long RegQueryValueExA(Handle key, const char* valueName, std::uint32_t* reserved,
                          std::uint32_t* type, unsigned char* data,
                          std::uint32_t* dataSize) override;
    long RegCloseKey(Handle key) override;

    std::size_t openHandleCount() const { return open_.size(); }

private:
    std::optional<Hive::KeyId> keyOf(Handle handle) const;
    Handle newHandle(Hive::KeyId key);

    Hive hive_;
    std::map<Handle, Hive::KeyId> open_;
    // Handles count up rather than filling gaps, so that a stale handle finds no key.
    Handle next_ = 1;
};

} // namespace platform::registry
