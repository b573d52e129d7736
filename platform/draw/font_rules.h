#pragma once

#include <QString>

#include <optional>
#include <vector>

using FcConfig = struct _FcConfig; // NOLINT(bugprone-reserved-identifier): fontconfig's own name

namespace platform::fonts {

// The rules of the font configuration fontconfig reads by default, without the font and cache
// folders: for each file read, its own elements, in the order fontconfig applies them (a file's
// after those of the files it includes). Each loaded as a configuration of its own, in turn, they
// give every pattern what the system's configuration gives, without reading another file.
// `loaded` is the system's configuration as fontconfig read it: when the files gathered are not
// the ones it read, or a file holds what the gathering does not follow (folders remapped, a
// prefix it does not know), there is no answer.
std::optional<std::vector<QString>> systemRulesByFile(FcConfig* loaded);

} // namespace platform::fonts
