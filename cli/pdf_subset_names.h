#pragma once

#include <QByteArray>

class QFile;

namespace cli {

// The toolkit embeds only the glyphs a PDF uses and tags the subset's name in its font
// descriptor ("ABCDEF+Face"), but leaves the fonts' base names untagged, so readers take the
// subsets for whole fonts. This gives the base names their subset's tag and moves the
// cross-reference table to match. A file laid out other than expected is returned unchanged.
QByteArray withSubsetBaseFonts(const QByteArray& pdf);

// The same in a file as the toolkit wrote it, open for reading and writing: only the objects
// after its last page (its fonts, its cross-reference) are read and rewritten, so the memory
// it takes does not grow with the pages. False when the file could not be read or written;
// a file laid out other than expected is left as it is.
bool tagSubsetBaseFonts(QFile& pdf);

} // namespace cli
