#pragma once

#include <QByteArray>

#include <optional>

namespace label {

// The toolkit embeds only the glyphs a PDF uses and tags the subset's name in its font
// descriptor ("ABCDEF+Face"), but leaves the fonts' base names untagged, so readers take the
// subsets for whole fonts. This gives the base names their subset's tag and moves the
// cross-reference table to match. A file laid out other than expected is returned unchanged.
QByteArray withSubsetBaseFonts(const QByteArray& pdf);

// The same for the end of a PDF only, from `base` (its offset in the whole file) on, which
// holds every object after the last page and the cross-reference: the new end, or nothing when
// there is nothing to tag or it is laid out other than expected.
std::optional<QByteArray> tailWithSubsetBaseFonts(const QByteArray& tail, qsizetype base);

} // namespace label
