/*
 * Draws labels into a PDF, one place after another. A single counter runs over the places of all
 * sheets, moved on by drawn and skipped labels alike, and gives both the page and the place on it.
 * The PDF's bytes pass through a filter on their way to the sink, which finish() tells when the
 * end of the document is coming.
 */
#include "sheet_writer.h"

#include <background_shape.h>
#include <vector_label.h>

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>

namespace cli {

namespace {

// Fine enough that no length of the layout moves by rounding: a unit is 1/1200 inch.
constexpr int resolution = 1200;
constexpr double unitsPerMm = resolution / 25.4;
constexpr double markWidthMm = 0.1;

} // namespace

SheetWriter::SheetWriter(const SheetRequest& request, const QString& title, QIODevice& sink)
    : places_(request), cropMarks_(request.cropMarks), outline_(request.outline), filter_(sink),
      next_(request.first - 1) {
    filter_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&filter_);
    writer_->setResolution(resolution);
    writer_->setCreator(QCoreApplication::applicationName());
    writer_->setTitle(title);
    // No margins, so that the painter's origin is the page's corner, from which the places are
    // measured.
    writer_->setPageLayout(QPageLayout(
        QPageSize(places_.page(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    painter_.begin(writer_.get());
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    // From here on a painter unit is a millimetre; the offset comes after the scale so that it is
    // one too.
    painter_.scale(unitsPerMm, unitsPerMm);
    painter_.translate(request.offset);
}

SheetWriter::~SheetWriter() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

void SheetWriter::skip() {
    ++next_;
}

void SheetWriter::add(int background, const label::LabelTexts& texts) {
    // With 21 places a sheet, a counter of 43 means sheet 2, place 1, both from 0.
    const int sheet = next_ / places_.perSheet();
    const SheetPlace& place = places_.at(next_ % places_.perSheet());
    ++next_;
    if (labels_ == 0) {
        filter_.passOn();
    }
    // Pages are begun only for a label that needs them: skipped places at the end add no page,
    // while a sheet skipped whole before a later label comes out blank.
    while (sheet_ < sheet) {
        writer_->newPage();
        ++sheet_;
    }
    painter_.save();
    if (place.turned) {
        // A quarter turn clockwise: the label's top faces the cell's right side.
        painter_.translate(place.label.topRight());
        // Now x runs down the page and y to the left, so the label's width is scaled to the
        // place's height.
        painter_.rotate(90);
        painter_.scale(place.label.height() / label::background::width,
                       place.label.width() / label::background::height);
    } else {
        painter_.translate(place.label.topLeft());
        painter_.scale(place.label.width() / label::background::width,
                       place.label.height() / label::background::height);
    }
    label::paintLabel(painter_, background, texts);
    painter_.restore();
    if (cropMarks_ || outline_) {
        painter_.save();
        painter_.setPen(QPen(Qt::black, markWidthMm, Qt::SolidLine, Qt::FlatCap));
        painter_.setBrush(Qt::NoBrush);
        if (cropMarks_) {
            painter_.drawLines(place.cropMarks);
        }
        if (outline_) {
            painter_.drawRect(place.cell);
        }
        painter_.restore();
    }
    ++labels_;
}

bool SheetWriter::finish() {
    // Must come before the painter ends, as that writes the end of the PDF. The writer is gone
    // before the filter finishes, so nothing more can arrive.
    filter_.holdTail();
    painter_.end();
    writer_.reset();
    return filter_.finish();
}

} // namespace cli
