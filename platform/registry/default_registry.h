#pragma once

#include "platform/registry/hive.h"
#include "platform/registry/registry.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::registry {

// Where Windows keeps the full path of its system-information program.
inline constexpr std::string_view systemInformationKey =
    "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr std::string_view systemInformationValue = "PATH";

// Programs that show what a Linux system is made of, most detailed first. The first one found on
// PATH stands in for the Windows program when no registry file is given.
inline constexpr std::array<std::string_view, 3> systemInformationPrograms = {
    "hardinfo", "kinfocenter", "gnome-system-monitor"};

// What the choice of the stand-in's hive looks at.
struct HiveSources {
    // VELMORA_REGISTRY, when set and not empty.
    std::optional<std::filesystem::path> overrideFile;
    // The system-wide file, ${sysconfdir}/velmora-label-editor/registry.reg.
    std::filesystem::path systemFile;
    // PATH.
    std::string searchPath;
};

HiveSources hiveSourcesFromEnvironment();

// The override file, even a missing one (an empty hive); else the system-wide file when it
// exists; else builtInHive.
Hive selectHive(const HiveSources& sources);

// Holds the full path of the first of systemInformationPrograms found as an executable file in an
// absolute directory of searchPath (relative and empty entries are passed over); else nothing.
Hive builtInHive(std::string_view searchPath);

// On Windows the real registry; elsewhere the stand-in, from selectHive of the environment.
std::unique_ptr<Registry> makeDefaultRegistry();

} // namespace platform::registry
