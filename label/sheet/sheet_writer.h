#pragma once

#include "label/sheet/pdf_tail_filter.h"
#include "label/sheet/sheet_request.h"

#include "label/render/label_layout.h"
#include "label/render/vector_label.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace label {

// Draws labels onto the pages of one PDF, in the order they are added, through the page
// painter: the backgrounds as shapes, the texts as text in embedded fonts, so that the sheet
// prints sharp at any resolution and its texts can be searched and copied.
class SheetWriter {
public:
    // The request must pass requestProblem(). The PDF goes to `sink` page by page from the
    // first label on, its end (fonts, cross-reference) when it is finished; a run that adds
    // no label writes nothing.
    // The toolkit's PDF writer counts the document's offsets in an int: past 2 GiB its
    // cross-reference would point to the wrong places. A document stops short of that by room
    // enough for its last page and its end (fonts, page tree, cross-reference).
    static constexpr qint64 maxBytes = std::numeric_limits<int>::max() - (qint64{256} << 20);

    SheetWriter(const SheetRequest& request, const QString& title, QIODevice& sink,
                qint64 byteLimit = maxBytes);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // The label in the next places, as many as the request's copies; one place when they are
    // collated, each pass of the run then added again by the caller.
    void add(int background, const LabelTexts& texts);
    // The same with its texts laid out ahead, maybe in another thread.
    void add(int background, const ShapedTexts& texts);
    // A picture (at 96 dpi, drawn as it stands, see paintPicture()) in the next places.
    void add(const QImage& picture);
    // Leaves the next places empty, so that every later label keeps the place its row gives it.
    void skip();

    qint64 labels() const { return labels_; }
    // Where the next label would go: a run that goes on with the last page starts there.
    SheetPlace nextPlace() const {
        return placeOf(request_, static_cast<qint64>(cells_.size()), next_);
    }
    qint64 sheets() const { return sheet_ + 1; }

    // Whether the sink refused bytes: the rest of the run is in vain.
    bool failed() const { return filter_.failed(); }
    // Whether the pages written so far have reached the byte limit: no label may be added and
    // the document cannot be finished, only abandoned.
    bool full() const { return filter_.written() >= byteLimit_; }
    qint64 documentBytes() const { return filter_.written(); }

    // Ends the writing without the document's end, so that the sink holds no PDF that looks
    // whole. No label may be added afterwards.
    void abandon();

    // Ends the document and passes its end on; false when the sink refused bytes. No label
    // may be added afterwards.
    bool finish();

private:
    void addCopies(const std::function<void(const SheetCell&)>& paint);
    int placesPerLabel() const;

    SheetRequest request_;
    std::vector<SheetCell> cells_;
    PdfTailFilter filter_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    LabelPainter labelPainter_;
    qint64 next_ = 0;  // the place the next label takes, counted over all pages from `first`
    qint64 sheet_ = 0; // the page the painter is on
    qint64 labels_ = 0;
    qint64 byteLimit_;
};

} // namespace label
