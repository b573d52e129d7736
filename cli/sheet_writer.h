#pragma once

#include "pdf_tail_filter.h"
#include "print_options.h"
#include "sheet_places.h"

#include <label_layout.h>

#include <QPainter>
#include <QPdfWriter>

#include <memory>

namespace cli {

// Draws labels onto the sheets of one PDF, in the order they are added, row by row: the
// backgrounds as shapes, the texts as text in embedded fonts, so that the sheet prints sharp at
// any resolution and its texts can be searched and copied.
class SheetWriter {
public:
    // The request's layout must hold at least one label (sheetRequest() sees to that). The
    // PDF goes to `sink` page by page from the first label on, its end when it is finished.
    SheetWriter(const SheetRequest& request, const QString& title, QIODevice& sink);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    void add(int background, const label::LabelTexts& texts);
    // Leaves the next place empty, so that every later label keeps the place its row gives it.
    void skip();

    int labels() const { return labels_; }
    int sheets() const { return sheet_ + 1; }
    // The place of the last sheet the next label would take, from 1; 1 once a sheet is full.
    int nextPlace() const { return next_ % places_.perSheet() + 1; }

    // Whether the sink refused bytes: the rest of the run is in vain.
    bool failed() const { return filter_.failed(); }

    // Ends the document and passes its end on; false when the sink refused bytes. No label
    // may be added afterwards.
    bool finish();

private:
    SheetPlaces places_;
    bool cropMarks_;
    bool outline_;
    PdfTailFilter filter_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    int next_ = 0;  // the place the next label takes, counted over all sheets
    int sheet_ = 0; // the sheet the painter is on
    int labels_ = 0;
};

} // namespace cli
