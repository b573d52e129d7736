#include "label/sheet/pdf_tail_filter.h"

#include "platform/draw/pdf_page_box.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace label {

namespace {

// The start of the cross-reference table in `bytes`, searched from `from`: where "xref" starts,
// the entries' count and where the entries start, once its header and the free entry of object
// 0 are there in full.
struct TableStart {
    qsizetype at = 0;
    qsizetype count = 0;
    qsizetype entriesAt = 0;
};

std::optional<TableStart> tableStart(const QByteArray& bytes, qsizetype from) {
    static constexpr QByteArrayView keyword("xref\n0 ");
    static constexpr QByteArrayView freeEntry("0000000000 65535 f \n");
    for (qsizetype at = bytes.indexOf(keyword, from); at >= 0;
         at = bytes.indexOf(keyword, at + 1)) {
        if (at > 0 && bytes[at - 1] != '\n') {
            continue;
        }
        const qsizetype line = bytes.indexOf('\n', at + keyword.size());
        if (line < 0) {
            return std::nullopt; // the header is not all there yet
        }
        bool number = false;
        const qsizetype count = bytes.mid(at + keyword.size(), line - at - keyword.size())
                                    .trimmed()
                                    .toLongLong(&number);
        const QByteArrayView first = QByteArrayView(bytes).sliced(line + 1).first(
            std::min(freeEntry.size(), bytes.size() - line - 1));
        if (number && count > 0 && freeEntry.startsWith(first)) {
            if (first.size() < freeEntry.size()) {
                return std::nullopt;
            }
            return TableStart{at, count, line + 1};
        }
    }
    return std::nullopt;
}

} // namespace

PdfTailFilter::PdfTailFilter(QIODevice& sink) : sink_(sink) {}

void PdfTailFilter::passOn() {
    if (part_ != Part::Head) {
        return;
    }
    part_ = Part::Pages;
    pages_ = std::exchange(held_, {});
    passPages();
}

void PdfTailFilter::passPages() {
    const qsizetype whole = page_ ? platform::exactPageBoxes(pages_, *page_) : pages_.size();
    pass(QByteArrayView(pages_).first(whole));
    pages_.remove(0, whole);
}

void PdfTailFilter::holdTail() {
    if (part_ == Part::Pages) {
        held_ = std::exchange(pages_, {});
    }
    if (part_ == Part::Head || part_ == Part::Pages) {
        base_ = written_ - held_.size();
        part_ = Part::Objects;
    }
}

qint64 PdfTailFilter::readData(char*, qint64) {
    return -1;
}

void PdfTailFilter::pass(QByteArrayView bytes) {
    if (!failed_ && !cut_ && !bytes.isEmpty() &&
        sink_.write(bytes.data(), bytes.size()) != bytes.size()) {
        failed_ = true;
    }
}

qint64 PdfTailFilter::writeData(const char* data, qint64 size) {
    if (failed_) {
        return -1;
    }
    written_ += size;
    if (part_ == Part::Pages) {
        pages_.append(data, size);
        passPages();
    } else {
        held_.append(data, size);
        if (part_ == Part::Objects) {
            takeObjects();
        } else if (part_ == Part::Entries) {
            takeEntries();
        }
    }
    return failed_ ? -1 : size;
}

// Once the cross-reference starts, every object after the last page is there: they go on with
// their tags, and the table's entries follow.
void PdfTailFilter::takeObjects() {
    const std::optional<TableStart> table = tableStart(held_, searched_);
    if (!table) {
        // A start cut off at the end is searched again when the rest comes.
        searched_ = std::max<qsizetype>(searched_, held_.size() - 64);
        return;
    }
    if (page_) {
        platform::exactPageBoxes(held_, *page_); // the last page's, written with the end
    }
    const QByteArrayView objects = QByteArrayView(held_).first(table->at);
    tags_ = subsetTagsOf(objects, base_);
    writeTagged(objects, base_, tags_, [this](QByteArrayView piece) { pass(piece); });
    pass(QByteArrayView(held_).sliced(table->at, table->entriesAt - table->at));
    held_.remove(0, table->entriesAt);
    base_ += table->entriesAt;
    entriesLeft_ = table->count;
    part_ = Part::Entries;
    takeEntries();
}

void PdfTailFilter::takeEntries() {
    const qsizetype whole = std::min(held_.size() / crossReferenceEntrySize, entriesLeft_);
    QByteArray moved;
    moved.reserve(whole * crossReferenceEntrySize);
    for (qsizetype i = 0; i < whole; ++i) {
        const QByteArray entry = held_.mid(i * crossReferenceEntrySize, crossReferenceEntrySize);
        moved += movedEntry(entry, tags_).value_or(entry);
    }
    pass(moved);
    held_.remove(0, whole * crossReferenceEntrySize);
    base_ += whole * crossReferenceEntrySize;
    entriesLeft_ -= whole;
    if (entriesLeft_ == 0) {
        part_ = Part::Trailer;
    }
}

bool PdfTailFilter::finish() {
    if (part_ == Part::Pages) {
        pass(std::exchange(pages_, {}));
    }
    if (part_ == Part::Trailer) {
        pass(movedTrailer(held_, tags_).value_or(held_));
    } else {
        pass(held_); // laid out other than expected: on as it came
    }
    held_.clear();
    return !failed_;
}

} // namespace label
