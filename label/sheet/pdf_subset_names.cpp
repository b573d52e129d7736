#include "pdf_subset_names.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace label {

namespace {

constexpr qsizetype xrefEntrySize = 20; // "oooooooooo ggggg n \n"

// The end of a PDF from `base` on, where the toolkit writes its fonts and cross-reference; the
// whole file for a base of 0. Offsets stay those of the whole file.
struct Tail {
    const QByteArray& bytes;
    qsizetype base = 0;

    QByteArray mid(qsizetype at, qsizetype length = -1) const {
        return at < base ? QByteArray() : bytes.mid(at - base, length);
    }
    qsizetype end() const { return base + bytes.size(); }
};

struct CrossReference {
    qsizetype tableAt = 0; // where "xref" starts
    qsizetype entriesAt = 0;
    std::vector<qsizetype> offsets; // by object number; 0 for free entries
};

constexpr qsizetype endAtMost = 64; // "startxref", its offset and "%%EOF"

// Where the cross-reference table starts, from the file's last bytes.
std::optional<qsizetype> crossReferenceAt(const QByteArray& end) {
    static const QRegularExpression start(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch found = start.match(QString::fromLatin1(end.right(endAtMost)));
    if (!found.hasMatch()) {
        return std::nullopt;
    }
    return found.captured(1).toLongLong();
}

std::optional<CrossReference> crossReference(const Tail& pdf) {
    const std::optional<qsizetype> at = crossReferenceAt(pdf.bytes);
    if (!at) {
        return std::nullopt;
    }
    CrossReference xref;
    xref.tableAt = *at;
    static const QRegularExpression header(QStringLiteral("^xref\\s*\\n0 (\\d+)\\s*\\n"));
    const QString head = QString::fromLatin1(pdf.mid(xref.tableAt, 64));
    const QRegularExpressionMatch table = header.match(head);
    if (!table.hasMatch()) {
        return std::nullopt;
    }
    const qsizetype count = table.captured(1).toLongLong();
    xref.entriesAt = xref.tableAt + table.capturedLength(0);
    if (xref.tableAt < pdf.base || xref.entriesAt + count * xrefEntrySize > pdf.end()) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray entry = pdf.mid(xref.entriesAt + i * xrefEntrySize, xrefEntrySize);
        if (entry.size() != xrefEntrySize || entry[19] != '\n' ||
            (entry[17] != 'n' && entry[17] != 'f')) {
            return std::nullopt;
        }
        xref.offsets.push_back(entry[17] == 'n' ? entry.left(10).toLongLong() : 0);
    }
    return xref;
}

// An object's dictionary, up to its stream or its end.
QString dictionaryOf(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf("endobj");
    const qsizetype stream = bytes.indexOf("stream");
    const qsizetype stop = stream >= 0 && (end < 0 || stream < end) ? stream : end;
    return stop < 0 ? QString() : QString::fromLatin1(bytes.left(stop));
}

QString dictionaryOf(const Tail& pdf, qsizetype at) {
    return at < pdf.base ? QString() : dictionaryOf(pdf.bytes.mid(at - pdf.base));
}

struct Insertion {
    qsizetype at;
    QByteArray text;
};

// The tail with the base names tagged and the cross-reference moved to match, or nothing when
// there is nothing to tag or the tail is laid out other than expected.
std::optional<QByteArray> retagged(const Tail& pdf) {
    const std::optional<CrossReference> xref = crossReference(pdf);
    if (!xref) {
        return std::nullopt;
    }
    static const QRegularExpression fontName(
        QStringLiteral("/FontName\\s*/([A-Z]{6})\\+([^\\s/<>\\[\\]()]+)"));
    static const QRegularExpression descriptor(
        QStringLiteral("/FontDescriptor\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression descendant(
        QStringLiteral("/DescendantFonts\\s*\\[\\s*(\\d+)\\s+0\\s+R"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)"));

    QHash<qsizetype, QString> tagOf; // object number → subset tag, for fonts and descriptors
    std::vector<QString> dictionaries(xref->offsets.size());
    for (std::size_t i = 0; i < xref->offsets.size(); ++i) {
        if (xref->offsets[i] > 0) {
            dictionaries[i] = dictionaryOf(pdf, xref->offsets[i]);
        }
        const QRegularExpressionMatch name = fontName.match(dictionaries[i]);
        if (name.hasMatch() && dictionaries[i].contains(u"/Type /FontDescriptor")) {
            tagOf.insert(static_cast<qsizetype>(i), name.captured(1));
        }
    }
    // The descendant fonts name their descriptor; the composite fonts name their descendant.
    for (const QRegularExpression* link : {&descriptor, &descendant}) {
        for (std::size_t i = 0; i < dictionaries.size(); ++i) {
            const QRegularExpressionMatch linked = link->match(dictionaries[i]);
            if (linked.hasMatch() && dictionaries[i].contains(u"/BaseFont") &&
                tagOf.contains(linked.captured(1).toLongLong())) {
                tagOf.insert(static_cast<qsizetype>(i),
                             tagOf.value(linked.captured(1).toLongLong()));
            }
        }
    }
    std::vector<Insertion> insertions;
    for (std::size_t i = 0; i < dictionaries.size(); ++i) {
        const QRegularExpressionMatch base = baseFont.match(dictionaries[i]);
        if (!base.hasMatch() || !tagOf.contains(static_cast<qsizetype>(i)) ||
            dictionaries[i].contains(u"/Type /FontDescriptor") || base.captured(1).contains(u'+')) {
            continue;
        }
        insertions.push_back({xref->offsets[i] + base.capturedStart(1),
                              tagOf.value(static_cast<qsizetype>(i)).toLatin1() + '+'});
    }
    if (insertions.empty()) {
        return std::nullopt;
    }
    std::sort(insertions.begin(), insertions.end(),
              [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
    const auto shifted = [&insertions](qsizetype offset) {
        qsizetype shift = 0;
        for (const Insertion& insertion : insertions) {
            if (insertion.at < offset) {
                shift += insertion.text.size();
            }
        }
        return offset + shift;
    };

    QByteArray result;
    result.reserve(pdf.bytes.size() + static_cast<qsizetype>(insertions.size()) * 8);
    qsizetype copied = pdf.base;
    for (const Insertion& insertion : insertions) {
        result += pdf.mid(copied, insertion.at - copied);
        result += insertion.text;
        copied = insertion.at;
    }
    result += pdf.mid(copied, xref->entriesAt - copied);
    for (std::size_t i = 0; i < xref->offsets.size(); ++i) {
        QByteArray entry =
            pdf.mid(xref->entriesAt + static_cast<qsizetype>(i) * xrefEntrySize, xrefEntrySize);
        if (xref->offsets[i] > 0) {
            entry.replace(0, 10,
                          QByteArray::number(shifted(xref->offsets[i])).rightJustified(10, '0'));
        }
        result += entry;
    }
    const qsizetype afterEntries =
        xref->entriesAt + static_cast<qsizetype>(xref->offsets.size()) * xrefEntrySize;
    QByteArray trailer = pdf.mid(afterEntries);
    const qsizetype startxref = trailer.lastIndexOf("startxref");
    trailer = trailer.left(startxref) + "startxref\n" + QByteArray::number(shifted(xref->tableAt)) +
              "\n%%EOF\n";
    result += trailer;
    return result;
}

} // namespace

std::optional<QByteArray> tailWithSubsetBaseFonts(const QByteArray& tail, qsizetype base) {
    return retagged({tail, base});
}

QByteArray withSubsetBaseFonts(const QByteArray& pdf) {
    return retagged({pdf, 0}).value_or(pdf);
}

} // namespace label
