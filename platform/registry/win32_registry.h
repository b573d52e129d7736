#pragma once

#include "platform/registry/registry.h"

namespace platform::registry {

// The real registry of Windows, through advapi32. Built on Windows only.
class Win32Registry final : public Registry {
public:
    long RegOpenKeyExA(Handle root, const char* subKey, std::uint32_t options,
                       std::uint32_t desired, Handle* result) override;
    long RegQueryValueExA(Handle key, const char* valueName, std::uint32_t* reserved,
                          std::uint32_t* type, unsigned char* data,
                          std::uint32_t* dataSize) override;
    long RegCloseKey(Handle key) override;
};

} // namespace platform::registry
