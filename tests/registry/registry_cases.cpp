/*
 * Runs a fixed table of open, query and close calls against whichever registry backend it is given
 * and turns each result into one printable line. The runner walks the table in order and sends
 * each case to one of two helpers, which record only the steps they took. The formatter prints a
 * step not taken as a dash, so two backends can be compared by comparing text. Handles are closed
 * within the case that opened them, so no case depends on an earlier one.
 */
#include "tests/registry/registry_cases.h"

#include <cstdio>
#include <string_view>

namespace registry_cases {

namespace {

using namespace platform::registry;

constexpr const char* valuesKey = "SOFTWARE\\VelmoraTest\\Values";

// Values no backend would write, so that a field left alone shows.
constexpr Handle untouchedHandle = 0x5A5A;
constexpr std::uint32_t untouchedType = 0xA5A5A5A5;

// Only OpenQueryClose reads a value; the other kinds exist to see what closing a handle answers.
enum class Steps { OpenQueryClose, CloseNull, CloseRoot, CloseTwice };

struct Case {
    const char* name;
    Steps steps;
    const char* subKey;
    // Null asks for the default value of the key; the close-only cases do not read it.
    const char* valueName;
};

// Sz1023 and Sz1024 sit on either side of the 1024-byte buffer: with its terminator the first
// fills it exactly and the second needs 1025 bytes.
constexpr Case cases[] = {
    {"sz_hello", Steps::OpenQueryClose, valuesKey, "Hello"},
    {"sz_1023_chars", Steps::OpenQueryClose, valuesKey, "Sz1023"},
    {"sz_1024_chars", Steps::OpenQueryClose, valuesKey, "Sz1024"},
    {"sz_empty", Steps::OpenQueryClose, valuesKey, "Empty"},
    {"dword_42", Steps::OpenQueryClose, valuesKey, "Answer"},
    {"expand_sz", Steps::OpenQueryClose, valuesKey, "Expand"},
    {"binary_empty", Steps::OpenQueryClose, valuesKey, "Nothing"},
    {"default_value", Steps::OpenQueryClose, "SOFTWARE\\VelmoraTest\\Values\\Default", nullptr},
    {"value_missing", Steps::OpenQueryClose, valuesKey, "NoSuchValue"},
    {"key_missing", Steps::OpenQueryClose, "SOFTWARE\\VelmoraTest\\NoSuchKey", "Hello"},
    {"key_leading_separator", Steps::OpenQueryClose, "\\SOFTWARE\\VelmoraTest\\Values", "Hello"},
    {"names_mixed_case", Steps::OpenQueryClose, "software\\velmoraTEST\\vAlUeS", "hELLO"},
    {"close_null", Steps::CloseNull, nullptr, nullptr},
    {"close_root", Steps::CloseRoot, nullptr, nullptr},
    {"close_twice", Steps::CloseTwice, valuesKey, nullptr},
};

// Tells the three outcomes apart without printing the handle's number, which may differ between
// backends and runs.
std::string handleState(Handle handle) {
    return handle == untouchedHandle ? "kept" : handle == 0 ? "zero" : "new";
}

Outcome openQueryClose(Registry& registry, const Case& c) {
    Outcome outcome{c.name, {}, {}, {}, {}, {}, {}, {}};
    Handle key = untouchedHandle;
    outcome.open = registry.RegOpenKeyExA(LocalMachine, c.subKey, 0, KeyRead, &key);
    outcome.handle = handleState(key);
    // After a failed open there is no key to query or close, so the later fields stay empty and
    // print as dashes.
    if (*outcome.open != ErrorSuccess) {
        return outcome;
    }
    std::uint32_t type = untouchedType;
    std::uint32_t size = bufferSize;
    outcome.buffer.assign(bufferSize, 0);
    // The buffer starts as zeros and is kept whole whatever the answer, so bytes written by a
    // failed query change the printed hash.
    outcome.query =
        registry.RegQueryValueExA(key, c.valueName, nullptr, &type, outcome.buffer.data(), &size);
    outcome.type = type;
    outcome.size = size;
    outcome.close.push_back(registry.RegCloseKey(key));
    return outcome;
}

// CloseNull keeps the initial 0. CloseTwice does its first close inside the branch and its second
// on the shared last call, giving two entries in close.
Outcome closeOnly(Registry& registry, const Case& c) {
    Outcome outcome{c.name, {}, {}, {}, {}, {}, {}, {}};
    Handle key = 0;
    if (c.steps == Steps::CloseRoot) {
        key = LocalMachine;
    } else if (c.steps == Steps::CloseTwice) {
        key = untouchedHandle;
        outcome.open = registry.RegOpenKeyExA(LocalMachine, c.subKey, 0, KeyRead, &key);
        outcome.handle = handleState(key);
        outcome.close.push_back(registry.RegCloseKey(key));
    }
    outcome.close.push_back(registry.RegCloseKey(key));
    return outcome;
}

// FNV-1a: enough to tell two buffers apart in a printed line.
std::uint64_t hash(const std::vector<unsigned char>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325;
    for (const unsigned char byte : bytes) {
        // The product wraps modulo 2^64, which is well defined for unsigned integers.
        h = (h ^ byte) * 0x100000001b3;
    }
    return h;
}

template <typename T> std::string field(std::string_view label, const std::optional<T>& value) {
    return std::string(label) + "=" + (value ? std::to_string(*value) : "-");
}

std::string hex(const std::vector<unsigned char>& bytes, std::size_t count) {
    std::string out;
    char digits[3];
    for (std::size_t i = 0; i < count && i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(bytes[i]));
        out += digits;
    }
    return out;
}

} // namespace

std::vector<Outcome> run(Registry& registry) {
    std::vector<Outcome> outcomes;
    for (const Case& c : cases) {
        outcomes.push_back(c.steps == Steps::OpenQueryClose ? openQueryClose(registry, c)
                                                            : closeOnly(registry, c));
    }
    return outcomes;
}

// A null close prints as "close_null open=- query=- type=- size=- close=6"; a failed open prints
// "open=2/zero". Expected rows are compared with this text, so a change of layout shows up in
// both.
std::string format(const Outcome& outcome) {
    std::string line = outcome.name + " " + field("open", outcome.open);
    if (!outcome.handle.empty()) {
        line += "/" + outcome.handle;
    }
    line += " " + field("query", outcome.query) + " " + field("type", outcome.type) + " " +
            field("size", outcome.size);
    if (!outcome.buffer.empty()) {
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx",
                      static_cast<unsigned long long>(hash(outcome.buffer)));
        line += " data=" + hex(outcome.buffer, 16) + ".." + digest;
    }
    line += " close=";
    for (std::size_t i = 0; i < outcome.close.size(); ++i) {
        line += (i == 0 ? "" : ",") + std::to_string(outcome.close[i]);
    }
    return line + (outcome.close.empty() ? "-" : "");
}

} // namespace registry_cases
