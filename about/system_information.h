#pragma once

#include "platform/registry/registry.h"

#include <QString>

// Finding and starting the operating system's system-information program through the two
// registry entries the system keeps for shared tools.
namespace about {

inline constexpr char gREGKEYSYSINFO[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr char gREGVALSYSINFO[] = "PATH";
inline constexpr char gREGKEYSYSINFOLOC[] = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr char gREGVALSYSINFOLOC[] = "MSINFO";

// Reads one value as text into KeyVal: true when the value was found, false (KeyVal empty)
// otherwise. A value of 0 bytes is a Failure. Values of types other than text and 32-bit
// numbers count as found and leave KeyVal as it was. The key is closed once on every path.
bool GetKeyValue(platform::registry::Registry& registry, platform::registry::Handle KeyRoot,
                 const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

// The path of the system-information program, or empty when neither entry yields one.
// Failures of the registry reach the caller.
QString systemInformationPath(platform::registry::Registry& registry);

} // namespace about
