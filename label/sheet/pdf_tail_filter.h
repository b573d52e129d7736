#pragma once

#include "label/sheet/pdf_subset_names.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QSizeF>

#include <optional>
#include <vector>

namespace label {

// What a PDF writer writes, passed on to `sink` as it comes once passOn() is called, so that
// the pages of a sheet run are never all held; what comes after holdTail() (the toolkit writes
// the fonts, the page tree and the cross-reference when the document ends) has its fonts' base
// names tagged as subsets. Only the objects between the last page and the cross-reference are
// held, until the table starts; the table's entries go on one by one, moved past the tags, and
// the trailer is passed on by finish(). Until passOn() everything is kept, so that a run that
// draws nothing writes nothing. Sequential: the writer never seeks.
class PdfTailFilter : public QIODevice {
public:
    explicit PdfTailFilter(QIODevice& sink);

    bool isSequential() const override { return true; }

    // Every page's box is to be the page's exact size, `points` (the writer rounds it), the
    // drawing left where it is; before anything is written.
    void exactPage(QSizeF points) { page_ = points; }
    // What was kept goes on, and from here on every byte as it comes.
    void passOn();
    // From here on the bytes are the document's end, to be tagged.
    void holdTail();
    // Passes the rest on; false when the sink refused any byte.
    bool finish();
    // Whether the sink has refused bytes: the rest is dropped, the stream cut short.
    bool failed() const { return failed_; }
    // Nothing more goes on, not even the document's end: what the sink has is cut short.
    void cutShort() { cut_ = true; }
    // The bytes the writer has written so far.
    qint64 written() const { return written_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    enum class Part { Head, Pages, Objects, Entries, Trailer };

    void pass(QByteArrayView bytes);
    // Passes the pages' bytes on with their boxes exact, all but a box not yet whole.
    void passPages();
    void takeObjects();
    void takeEntries();

    QIODevice& sink_;
    Part part_ = Part::Head;
    bool failed_ = false;
    bool cut_ = false;
    qint64 written_ = 0;     // bytes the writer wrote so far: offsets in the file as written
    qint64 base_ = 0;        // where held_ starts in the file as written
    qsizetype searched_ = 0; // held_ up to here holds no start of the cross-reference
    qsizetype entriesLeft_ = 0;
    QByteArray held_;
    QByteArray pages_; // of the pages, held only while it may be a box cut off
    std::optional<QSizeF> page_;
    std::vector<SubsetTag> tags_;
};

} // namespace label
