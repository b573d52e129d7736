#pragma once

#include <QString>

#include <optional>

using FcConfig = struct _FcConfig; // NOLINT(bugprone-reserved-identifier): fontconfig's own name

namespace platform::fonts {

// The rules of the font configuration fontconfig reads by default, as one run of elements:
// each include replaced by the files it names, in the order fontconfig reads them, without the
// font and cache folders. A configuration made of them reads no other file, yet gives every
// pattern what the system's gives. `loaded` is the system's configuration as fontconfig read
// it: when the files gathered are not the ones it read, or a file holds what the gathering
// does not follow (folders remapped, a prefix it does not know), there is no answer.
std::optional<QString> inlinedSystemRules(FcConfig* loaded);

} // namespace platform::fonts
