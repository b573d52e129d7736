#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

namespace label {

// The toolkit embeds only the glyphs a PDF uses and tags the subset's name in its font
// descriptor ("ABCDEF+Face"), but leaves the fonts' base names untagged, so readers take the
// subsets for whole fonts. This gives the base names their subset's tag and moves the
// cross-reference table to match. A file laid out other than expected is returned unchanged.
QByteArray withSubsetBaseFonts(const QByteArray& pdf);

// A subset's tag ("ABCDEF+") that goes in front of a font's base name, at `at` in the file as
// the toolkit wrote it.
struct SubsetTag {
    qsizetype at = 0;
    QByteArray text;
};

// The tags for the objects the toolkit writes after the last page and before the
// cross-reference, where it puts the fonts: `objects` starts at `base` in the whole file. In the
// order of the file; none when there is nothing to tag.
std::vector<SubsetTag> subsetTagsOf(QByteArrayView objects, qsizetype base);

// Writes `bytes`, which start at `base` in the whole file, with the tags that fall in them put
// in, piece by piece, so that no copy of them is made.
void writeTagged(QByteArrayView bytes, qsizetype base, const std::vector<SubsetTag>& tags,
                 const std::function<void(QByteArrayView)>& write);

// Where a byte at `offset` of the file as written is once the tags are in.
qsizetype taggedOffset(const std::vector<SubsetTag>& tags, qsizetype offset);

// One entry of the cross-reference table ("oooooooooo ggggg n \n") with its offset moved past
// the tags; nothing when it is not such an entry.
constexpr qsizetype crossReferenceEntrySize = 20;
std::optional<QByteArray> movedEntry(const QByteArray& entry, const std::vector<SubsetTag>& tags);

// What follows the cross-reference's entries (the trailer, "startxref", its offset and "%%EOF")
// with the table's offset moved past the tags; nothing when it is laid out other than expected.
std::optional<QByteArray> movedTrailer(const QByteArray& trailer,
                                       const std::vector<SubsetTag>& tags);

} // namespace label
