#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

using FcConfig = struct _FcConfig; // NOLINT(bugprone-reserved-identifier): fontconfig's own name

namespace platform::fonts {

// The font files the toolkit may draw `text` from, under the font configuration `config`, for
// each request: a family and the families that stand in for it, best first. Every face of the
// first of them that is installed (of the configuration's default family when none is), and for
// each character, of the families the toolkit tries after it in turn (the rest of the request,
// then fontconfig's sort for the first) that have the character, up to the first family that has
// it in every face. A configuration that holds only these
// files, listed in the order `config` lists them, gives the toolkit the same faces for `text` as
// `config` does: the sort weighs each face alone, so the order among them stays. Sorted by path.
std::vector<std::string> faceFilesFor(FcConfig* config, const std::vector<QStringList>& requests,
                                      const QString& text);

} // namespace platform::fonts
