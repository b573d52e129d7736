#pragma once

#include <cstdint>

// The part of the Windows registry API that the program reads, as an interface: the Windows build
// forwards to the system, other systems answer from a stand-in. Standard C++ only, so the same
// code and the same tests build for Windows as well.
namespace platform::registry {

// A key handle as the Win32 functions see it: pointer-sized, 0 meaning no key.
using Handle = std::intptr_t;

// The predefined root handles are 32-bit signed values, sign-extended to pointer size.
inline constexpr Handle LocalMachine = static_cast<std::int32_t>(0x80000002);

// Result codes, as Win32 numbers them.
inline constexpr long ErrorSuccess = 0;
inline constexpr long ErrorFileNotFound = 2;
inline constexpr long ErrorAccessDenied = 5;
inline constexpr long ErrorInvalidHandle = 6;
inline constexpr long ErrorInvalidParameter = 87;
inline constexpr long ErrorBadPathname = 161;
inline constexpr long ErrorMoreData = 234;

// Access rights of a key.
inline constexpr std::uint32_t KeyQueryValue = 0x0001;
inline constexpr std::uint32_t KeySetValue = 0x0002;
inline constexpr std::uint32_t KeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t KeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t KeyNotify = 0x0010;
inline constexpr std::uint32_t KeyCreateLink = 0x0020;
inline constexpr std::uint32_t KeyRead = 0x20019;
inline constexpr std::uint32_t KeyWriteRights = KeySetValue | KeyCreateSubKey | KeyCreateLink;

// Value types.
inline constexpr std::uint32_t RegNone = 0;
inline constexpr std::uint32_t RegSz = 1;
inline constexpr std::uint32_t RegExpandSz = 2;
inline constexpr std::uint32_t RegBinary = 3;
inline constexpr std::uint32_t RegDword = 4;
inline constexpr std::uint32_t RegDwordBigEndian = 5;
inline constexpr std::uint32_t RegLink = 6;
inline constexpr std::uint32_t RegMultiSz = 7;
inline constexpr std::uint32_t RegResourceList = 8;
inline constexpr std::uint32_t RegFullResourceDescriptor = 9;
inline constexpr std::uint32_t RegResourceRequirementsList = 10;
inline constexpr std::uint32_t RegQword = 11;

// The three Win32 A-functions, with their names, parameters and answers, so that code written
// against the real API reads the same here. Strings are in the ANSI code page; on systems other
// than Windows that is the locale's character set, taken to be UTF-8.
//
// RegOpenKeyExA: 0 and a new handle in *result; a missing key 2, a sub-key path starting with
// "\" 161, an unknown root 6; *result is 0 after a failure. An empty or null sub-key of a
// predefined root answers the root itself.
// RegQueryValueExA: a value that fits is copied and *dataSize set to its size; one that does not
// answers 234 with *dataSize set to the size needed and the buffer untouched; null data asks for
// the size only. A missing value answers 2 with *type set to 0 and *dataSize untouched.
// reserved must be null and dataSize may be null only with data (87 otherwise). String data
// (types 1, 2, 7) counts and includes its terminating zero.
// RegCloseKey: 0 for an open handle and for a predefined root, 6 for 0, a closed or an unknown
// handle.
class Registry {
public:
    virtual ~Registry() = default;

    virtual long RegOpenKeyExA(Handle root, const char* subKey, std::uint32_t options,
                               std::uint32_t desired, Handle* result) = 0;
    virtual long RegQueryValueExA(Handle key, const char* valueName, std::uint32_t* reserved,
                                  std::uint32_t* type, unsigned char* data,
                                  std::uint32_t* dataSize) = 0;
    virtual long RegCloseKey(Handle key) = 0;

protected:
    Registry() = default;
    // Copying through the base would slice a backend away from its handles.
    Registry(const Registry&) = default;
    Registry& operator=(const Registry&) = default;
    Registry(Registry&&) = default;
    Registry& operator=(Registry&&) = default;
};

} // namespace platform::registry
