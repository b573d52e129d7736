/*
 * Puts the six-letter subset tag found in a PDF's font descriptors in front of the matching base
 * font names, and shifts the file's offsets to match. Tags are first gathered as insertions at
 * positions in the untouched file; copying the bytes, moving the table entries and moving the
 * trailer then all work from that one list. A whole file in memory is handled by
 * withSubsetBaseFonts, which returns it unchanged if its structure is not recognised. The other
 * functions do the same for a file handled in pieces, given where each piece starts.
 */
#include "label/sheet/pdf_subset_names.h"

#include <QByteArrayView>
#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace label {

namespace {

constexpr qsizetype endAtMost = 64; // "startxref", its offset and "%%EOF"

struct PdfObject {
    qsizetype number = 0;
    qsizetype at = 0; // where "N 0 obj" starts, in the whole file
    // Begins at the object's first byte, one character a byte in Latin-1, so a position in it plus
    // `at` is a position in the file.
    QString dictionary;
};

// Where the cross-reference table starts, from the file's last bytes.
std::optional<qsizetype> crossReferenceAt(const QByteArray& end) {
    static const QRegularExpression start(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch found = start.match(QString::fromLatin1(end.right(endAtMost)));
    if (!found.hasMatch()) {
        return std::nullopt;
    }
    return found.captured(1).toLongLong();
}

struct CrossReference {
    qsizetype tableAt = 0; // where "xref" starts
    qsizetype entriesAt = 0;
    qsizetype count = 0;
};

std::optional<CrossReference> crossReference(const QByteArray& pdf) {
    const std::optional<qsizetype> at = crossReferenceAt(pdf);
    if (!at || *at < 0 || *at >= pdf.size()) {
        return std::nullopt;
    }
    CrossReference xref;
    xref.tableAt = *at;
    // Accepts only a table whose first section starts at object 0. For "xref\n0 12\n" the match is
    // 10 bytes long, so the entries start 10 bytes after the table.
    static const QRegularExpression header(QStringLiteral("^xref\\s*\\n0 (\\d+)\\s*\\n"));
    const QRegularExpressionMatch table = header.match(QString::fromLatin1(pdf.mid(*at, 64)));
    if (!table.hasMatch()) {
        return std::nullopt;
    }
    xref.count = table.captured(1).toLongLong();
    xref.entriesAt = xref.tableAt + table.capturedLength(0);
    // A table that claims more entries than the file has room for is refused here, before its
    // entries are read.
    if (xref.entriesAt + xref.count * crossReferenceEntrySize > pdf.size()) {
        return std::nullopt;
    }
    return xref;
}

// An object's dictionary, up to its stream or its end; empty for an object that is neither a
// font nor a font descriptor, such as the page tree, which may be long.
QString dictionaryAt(QByteArrayView bytes, qsizetype at) {
    const qsizetype end = bytes.indexOf("endobj", at);
    if (end < 0) {
        return {};
    }
    const QByteArrayView object = bytes.sliced(at, end - at);
    // Cutting at the stream keeps binary data out of the font searches. Should "endobj" occur
    // within that data, the dictionary before it is still whole.
    const qsizetype stream = object.indexOf("stream");
    const QByteArrayView dictionary = stream < 0 ? object : object.first(stream);
    if (!dictionary.contains("/FontName") && !dictionary.contains("/BaseFont")) {
        return {};
    }
    return QString::fromLatin1(dictionary);
}

// The objects of a whole file, found through its cross-reference table.
std::optional<std::vector<PdfObject>> objectsOfFile(const QByteArray& pdf,
                                                    const CrossReference& xref) {
    std::vector<PdfObject> objects;
    for (qsizetype i = 0; i < xref.count; ++i) {
        const QByteArray entry =
            pdf.mid(xref.entriesAt + i * crossReferenceEntrySize, crossReferenceEntrySize);
        // With no tags this only checks the entry's form. One malformed entry gives up the whole
        // file.
        if (!movedEntry(entry, {})) {
            return std::nullopt;
        }
        const qsizetype offset = entry.left(10).toLongLong();
        // Free entries and offsets outside the file are passed over without failing. As the table
        // starts at 0, the index i is the object's number.
        if (entry[17] == 'n' && offset > 0 && offset < pdf.size()) {
            objects.push_back({i, offset, dictionaryAt(pdf, offset)});
        }
    }
    return objects;
}

// The objects in a run of bytes as the toolkit writes them, each starting a line with
// "N 0 obj". A line like it inside a stream's binary data is taken for an object too, but its
// "dictionary" is no font's, so it is never tagged.
std::vector<PdfObject> objectsIn(QByteArrayView bytes, qsizetype base) {
    static constexpr QByteArrayView header(" 0 obj\n");
    std::vector<PdfObject> objects;
    for (qsizetype found = bytes.indexOf(header); found >= 0;
         found = bytes.indexOf(header, found + header.size())) {
        qsizetype start = found;
        // The match starts at the space after the number, so the digits are found by walking back:
        // for "12 0 obj" from the space to the 1.
        while (start > 0 && bytes[start - 1] >= '0' && bytes[start - 1] <= '9') {
            --start;
        }
        // No digits, or digits that do not start a line, make it no object. The first byte of the
        // run counts as a line start.
        if (start == found || (start > 0 && bytes[start - 1] != '\n')) {
            continue;
        }
        objects.push_back({bytes.sliced(start, found - start).toLongLong(), base + start,
                           dictionaryAt(bytes, start)});
    }
    return objects;
}

// The tags for the base names of the composite fonts and their descendants: the descriptors
// name the subset, the descendant fonts name their descriptor, the composite fonts name their
// descendant.
std::vector<SubsetTag> tagsFor(const std::vector<PdfObject>& objects) {
    static const QRegularExpression fontName(
        QStringLiteral("/FontName\\s*/([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
    static const QRegularExpression descriptor(
        QStringLiteral("/FontDescriptor\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression descendant(
        QStringLiteral("/DescendantFonts\\s*\\[\\s*(\\d+)\\s+0\\s+R"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));
    const auto isDescriptor = [](const PdfObject& object) {
        return object.dictionary.contains(u"/Type /FontDescriptor");
    };

    QHash<qsizetype, QString> tagOf; // object number → subset tag, for fonts and descriptors
    for (const PdfObject& object : objects) {
        const QRegularExpressionMatch name = fontName.match(object.dictionary);
        if (name.hasMatch() && isDescriptor(object)) {
            tagOf.insert(object.number, name.captured(1));
        }
    }
    // The order matters: descriptors tag the fonts that name them, and only then can those fonts
    // tag the composite fonts above them. If descriptor 7 has ABCDEF, font 8 naming 7 gets it in
    // the first round and font 9 naming 8 in the second, in whatever order they stand in the file.
    for (const QRegularExpression* link : {&descriptor, &descendant}) {
        for (const PdfObject& object : objects) {
            const QRegularExpressionMatch linked = link->match(object.dictionary);
            if (linked.hasMatch() && object.dictionary.contains(u"/BaseFont") &&
                tagOf.contains(linked.captured(1).toLongLong())) {
                tagOf.insert(object.number, tagOf.value(linked.captured(1).toLongLong()));
            }
        }
    }
    std::vector<SubsetTag> tags;
    for (const PdfObject& object : objects) {
        const QRegularExpressionMatch base = baseFont.match(object.dictionary);
        // A name that already holds a plus sign is left as it is, so it does not get a second tag.
        if (!base.hasMatch() || !tagOf.contains(object.number) || isDescriptor(object) ||
            base.captured(1).contains(u'+')) {
            continue;
        }
        // The position is just after the slash, so "/BaseFont /Sans" becomes "/BaseFont
        // /ABCDEF+Sans", seven bytes longer.
        tags.push_back(
            {object.at + base.capturedStart(1), tagOf.value(object.number).toLatin1() + '+'});
    }
    // Object numbers need not follow file order, and writeTagged only moves forward, so an
    // unsorted tag would be skipped.
    std::sort(tags.begin(), tags.end(),
              [](const SubsetTag& a, const SubsetTag& b) { return a.at < b.at; });
    return tags;
}

} // namespace

// Links are followed only within this run, so a font, its descendant and its descriptor must be in
// it together to be tagged.
std::vector<SubsetTag> subsetTagsOf(QByteArrayView objects, qsizetype base) {
    return tagsFor(objectsIn(objects, base));
}

void writeTagged(QByteArrayView bytes, qsizetype base, const std::vector<SubsetTag>& tags,
                 const std::function<void(QByteArrayView)>& write) {
    qsizetype copied = 0;
    for (const SubsetTag& tag : tags) {
        const qsizetype at = tag.at - base;
        // A tag before this piece gives a negative position and one beyond it a position past the
        // end; both are passed over.
        if (at < copied || at > bytes.size()) {
            continue;
        }
        write(bytes.sliced(copied, at - copied));
        write(tag.text);
        // A tag replaces nothing, so copying goes on from the very byte it was put before.
        copied = at;
    }
    write(bytes.sliced(copied));
}

qsizetype taggedOffset(const std::vector<SubsetTag>& tags, qsizetype offset) {
    qsizetype shift = 0;
    for (const SubsetTag& tag : tags) {
        // Takes and compares offsets of the untouched file. With seven-byte tags at 140 and 300,
        // offset 200 becomes 207 and 400 becomes 414, while 140 itself stays.
        if (tag.at < offset) {
            shift += tag.text.size();
        }
    }
    return offset + shift;
}

std::optional<QByteArray> movedEntry(const QByteArray& entry, const std::vector<SubsetTag>& tags) {
    if (entry.size() != crossReferenceEntrySize || entry[19] != '\n' ||
        (entry[17] != 'n' && entry[17] != 'f')) {
        return std::nullopt;
    }
    // In a free entry the first number is the next free object, not a place in the file, so it
    // must not shift.
    if (entry[17] == 'f' || tags.empty()) {
        return entry;
    }
    QByteArray moved = entry;
    // Padding to ten digits keeps the entry's length, so the table does not grow: 200 moved by 7
    // is written 0000000207.
    moved.replace(0, 10,
                  QByteArray::number(taggedOffset(tags, entry.left(10).toLongLong()))
                      .rightJustified(10, '0'));
    return moved;
}

std::optional<QByteArray> movedTrailer(const QByteArray& trailer,
                                       const std::vector<SubsetTag>& tags) {
    const std::optional<qsizetype> tableAt = crossReferenceAt(trailer);
    const qsizetype startxref = trailer.lastIndexOf("startxref");
    if (!tableAt || startxref < 0) {
        return std::nullopt;
    }
    // The trailer's dictionary is kept as it is; only the table's own offset moves, by the tags
    // that stand before it.
    return trailer.left(startxref) + "startxref\n" +
           QByteArray::number(taggedOffset(tags, *tableAt)) + "\n%%EOF\n";
}

QByteArray withSubsetBaseFonts(const QByteArray& pdf) {
    const std::optional<CrossReference> xref = crossReference(pdf);
    if (!xref) {
        return pdf;
    }
    const std::optional<std::vector<PdfObject>> objects = objectsOfFile(pdf, *xref);
    if (!objects) {
        return pdf;
    }
    const std::vector<SubsetTag> tags = tagsFor(*objects);
    // Made before any output, so a trailer that cannot be read still leaves the file as it was.
    const std::optional<QByteArray> trailer =
        movedTrailer(pdf.mid(xref->entriesAt + xref->count * crossReferenceEntrySize), tags);
    if (tags.empty() || !trailer) {
        return pdf;
    }
    QByteArray result;
    // Eight bytes a tag is one more than each needs, which leaves a little room for a longer
    // offset in the trailer.
    result.reserve(pdf.size() + static_cast<qsizetype>(tags.size()) * 8);
    // Covers everything up to the first entry, including the table's header, whose count stays
    // true because no object is added.
    writeTagged(QByteArrayView(pdf).first(xref->entriesAt), 0, tags,
                [&result](QByteArrayView piece) { result += piece; });
    for (qsizetype i = 0; i < xref->count; ++i) {
        // Holds a value, since objectsOfFile has already checked the form of each entry.
        result += *movedEntry(
            pdf.mid(xref->entriesAt + i * crossReferenceEntrySize, crossReferenceEntrySize), tags);
    }
    result += *trailer;
    return result;
}

} // namespace label
