// libFuzzer target: any bytes as a .reg file, then the stand-in built from the hive answering
// queries, with the API's own rules checked on every answer.
#include "platform/registry/reg_file.h"
#include "platform/registry/stand_in_registry.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

using namespace platform::registry;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Asks for the size, then reads with a buffer one short and one exact, and checks that the three
// answers agree with each other.
void checkValue(Registry& registry, Handle key, const char* name) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    const long sized = registry.RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (sized != ErrorSuccess) {
        require(sized == ErrorFileNotFound && type == RegNone && size == 0);
        return;
    }
    if ((type == RegSz || type == RegExpandSz || type == RegMultiSz) && size > 0) {
        std::vector<unsigned char> text(size);
        std::uint32_t textSize = size;
        require(registry.RegQueryValueExA(key, name, nullptr, nullptr, text.data(), &textSize) ==
                ErrorSuccess);
        require(textSize == size && text.back() == 0);
    }
    if (size > 0) {
        // One spare byte, so that even a zero-byte buffer is a real pointer, not a size query.
        std::vector<unsigned char> shortBuffer(size, 0xAB);
        std::uint32_t shortSize = size - 1;
        require(registry.RegQueryValueExA(key, name, nullptr, nullptr, shortBuffer.data(),
                                          &shortSize) == ErrorMoreData);
        require(shortSize == size);
        for (const unsigned char byte : shortBuffer) {
            require(byte == 0xAB);
        }
    }
}

constexpr const char* keys[] = {"",    "K", "k\\A", "SOFTWARE", "SOFTWARE\\VelmoraTest\\Values",
                                "A\\B"};
constexpr const char* names[] = {nullptr, "", "a", "A", "Hello", "x", "@"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StandInRegistry registry(parseRegFile(bytes));
    for (const char* subKey : keys) {
        Handle key = 0;
        const long opened = registry.RegOpenKeyExA(LocalMachine, subKey, 0, KeyRead, &key);
        require(opened == ErrorSuccess || opened == ErrorFileNotFound);
        require((opened == ErrorSuccess) == (key != 0));
        if (opened != ErrorSuccess) {
            continue;
        }
        for (const char* name : names) {
            checkValue(registry, key, name);
        }
        require(registry.RegCloseKey(key) == ErrorSuccess);
    }
    require(registry.openHandleCount() == 0);
    return 0;
}
