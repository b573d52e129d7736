#pragma once

#include "platform/registry/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Cases that every registry backend must answer alike, read from the entries of fixture.reg.utf8.
// Plain C++, so that the same table runs on the stand-in and, built for Windows, on the real API.
namespace registry_cases {

inline constexpr std::uint32_t bufferSize = 1024;

// What a case saw. A step that the case did not take stays empty.
struct Outcome {
    std::string name;
    std::optional<long> open;
    // Whether the opened handle was left alone, set to 0 or set to some other value.
    std::string handle;
    std::optional<long> query;
    std::optional<std::uint32_t> type;
    std::optional<std::uint32_t> size;
    std::vector<unsigned char> buffer;
    std::vector<long> close;
};

std::vector<Outcome> run(platform::registry::Registry& registry);

// One line: the name, the answers, the first bytes of the buffer and a hash of all of it.
std::string format(const Outcome& outcome);

} // namespace registry_cases
