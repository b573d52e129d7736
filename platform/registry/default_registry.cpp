#include "platform/registry/default_registry.h"

#include "platform/registry/reg_file.h"
#include "platform/registry/stand_in_registry.h"

#ifdef _WIN32
#include "platform/registry/win32_registry.h"
#endif

#include <algorithm>
#include <cstdlib>
#include <system_error>

#ifndef VELMORA_SYSTEM_REGISTRY_FILE
#error "VELMORA_SYSTEM_REGISTRY_FILE must name the system-wide registry file"
#endif

namespace platform::registry {

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// A symbolic link is followed to its target. Any one of the three execute bits is enough, whoever
// owns the file.
bool isExecutableFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    using std::filesystem::perms;
    return !error && std::filesystem::is_regular_file(status) &&
           (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
               perms::none;
}

std::optional<std::filesystem::path> findOnPath(std::string_view program,
                                                std::string_view searchPath) {
    while (true) {
        // Without a further ':' find gives npos, which min turns into the size to mark the last
        // entry. For "/a:/b" end is 2 of 5, then 2 of 2, and the search stops.
        const auto end = std::min(searchPath.find(':'), searchPath.size());
        const std::filesystem::path directory(searchPath.substr(0, end));
        if (directory.is_absolute() && isExecutableFile(directory / program)) {
            return directory / program;
        }
        if (end == searchPath.size()) {
            return std::nullopt;
        }
        searchPath.remove_prefix(end + 1);
    }
}

Value textValue(const std::string& text) {
    // The terminating zero counts as data: "/bin" is stored as five bytes.
    Value value{RegSz, {text.begin(), text.end()}};
    value.data.push_back(0);
    return value;
}

} // namespace

HiveSources hiveSourcesFromEnvironment() {
    HiveSources sources{std::nullopt, VELMORA_SYSTEM_REGISTRY_FILE,
                        environment("PATH").value_or("")};
    if (const auto file = environment("VELMORA_REGISTRY"); file && !file->empty()) {
        sources.overrideFile = *file;
    }
    return sources;
}

Hive builtInHive(std::string_view searchPath) {
    Hive hive;
    for (const auto program : systemInformationPrograms) {
        if (const auto found = findOnPath(program, searchPath)) {
            const auto key = hive.createPath(Hive::root, systemInformationKey);
            hive.setValue(key, systemInformationValue, textValue(found->string()));
            break;
        }
    }
    return hive;
}

Hive selectHive(const HiveSources& sources) {
    if (sources.overrideFile) {
        return loadRegFile(*sources.overrideFile);
    }
    std::error_code error;
    // With the error code a failed query does not throw; it counts as a missing file and leads to
    // the built-in hive.
    if (std::filesystem::exists(sources.systemFile, error)) {
        return loadRegFile(sources.systemFile);
    }
    return builtInHive(sources.searchPath);
}

std::unique_ptr<Registry> makeDefaultRegistry() {
#ifdef _WIN32
    return std::make_unique<Win32Registry>();
#else
    return std::make_unique<StandInRegistry>(selectHive(hiveSourcesFromEnvironment()));
#endif
}

} // namespace platform::registry
