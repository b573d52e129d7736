#pragma once

#include <QByteArray>

namespace label {

// The toolkit embeds only the glyphs a PDF uses and tags the subset's name in its font
// descriptor ("ABCDEF+Face"), but leaves the fonts' base names untagged, so readers take the
// subsets for whole fonts. This gives the base names their subset's tag and moves the
// cross-reference table to match. A file laid out other than expected is returned unchanged.
QByteArray withSubsetBaseFonts(const QByteArray& pdf);

} // namespace label
