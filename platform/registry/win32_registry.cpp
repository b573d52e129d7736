#include "platform/registry/win32_registry.h"

#include <windows.h>

namespace platform::registry {

namespace {

HKEY toHkey(Handle handle) {
    return reinterpret_cast<HKEY>(handle);
}
Handle toHandle(HKEY key) {
    return reinterpret_cast<Handle>(key);
}

// DWORD is not std::uint32_t to the compiler (unsigned long against unsigned int), so each
// in-out parameter goes through a DWORD of its own; a null pointer stays null, since the
// function's answer depends on which ones are null.
class DwordInOut {
public:
    explicit DwordInOut(std::uint32_t* target)
        : target_(target), value_(target == nullptr ? 0 : *target) {}
    DwordInOut(const DwordInOut&) = delete;
    DwordInOut& operator=(const DwordInOut&) = delete;
    ~DwordInOut() {
        if (target_ != nullptr) {
            *target_ = static_cast<std::uint32_t>(value_);
        }
    }
    DWORD* get() { return target_ == nullptr ? nullptr : &value_; }

private:
    std::uint32_t* target_;
    DWORD value_;
};

} // namespace

long Win32Registry::RegOpenKeyExA(Handle root, const char* subKey, std::uint32_t options,
                                  std::uint32_t desired, Handle* result) {
    HKEY opened = result == nullptr ? nullptr : toHkey(*result);
    const LONG answer = ::RegOpenKeyExA(toHkey(root), subKey, options, desired,
                                        result == nullptr ? nullptr : &opened);
    if (result != nullptr) {
        *result = toHandle(opened);
    }
    return answer;
}

long Win32Registry::RegQueryValueExA(Handle key, const char* valueName, std::uint32_t* reserved,
                                     std::uint32_t* type, unsigned char* data,
                                     std::uint32_t* dataSize) {
    DwordInOut reservedCopy(reserved);
    DwordInOut typeCopy(type);
    DwordInOut sizeCopy(dataSize);
    return ::RegQueryValueExA(toHkey(key), valueName, reservedCopy.get(), typeCopy.get(), data,
                              sizeCopy.get());
}

long Win32Registry::RegCloseKey(Handle key) {
    return ::RegCloseKey(toHkey(key));
}

} // namespace platform::registry
