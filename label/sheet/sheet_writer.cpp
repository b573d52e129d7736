/*
 * Draws a run of labels or pictures into a PDF that streams through a filter to the sink. Each
 * add() goes through addCopies(), which asks placeOf() for the next place, starts pages until that
 * one is reached and paints the cell. A run ends with finish(), which completes the document, or
 * abandon(), which cuts it short; both release the writer, so nothing can be added afterwards.
 */
#include "label/sheet/sheet_writer.h"

#include "label/sheet/page_painter.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>

namespace label {

namespace {

// Fine enough that no length of the layout moves by rounding: a unit is 1/1200 inch.
constexpr int resolution = 1200;
constexpr double unitsPerMm = resolution / 25.4;

} // namespace

SheetWriter::SheetWriter(const SheetRequest& request, const QString& title, QIODevice& sink,
                         qint64 byteLimit)
    : request_(request), cells_(pageCells(request)), filter_(sink), byteLimit_(byteLimit) {
    // The filter must be open before the PDF writer uses it as its device.
    filter_.open(QIODevice::WriteOnly);
    constexpr double pointsPerMm = 72 / 25.4;
    // A page 210 mm wide is 595.28 points, a fraction the filter has to know before the first byte
    // is written.
    filter_.exactPage(request_.page * pointsPerMm);
    writer_ = std::make_unique<QPdfWriter>(&filter_);
    writer_->setResolution(resolution);
    writer_->setCreator(QCoreApplication::applicationName());
    writer_->setTitle(title);
    // The size already lies as wanted, so the orientation stays portrait even for a wide page, and
    // without margins the painter's origin is the page's corner.
    writer_->setPageLayout(QPageLayout(
        QPageSize(request_.page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    painter_.begin(writer_.get());
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.scale(unitsPerMm, unitsPerMm);
}

SheetWriter::~SheetWriter() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

int SheetWriter::placesPerLabel() const {
    // Collated, each pass of the run is one copy; the caller adds the run again for the next.
    return request_.collate ? 1 : request_.copies;
}

// Leaves as many places empty as add() would fill. No page is started here, so skipping at the end
// of a run adds none.
void SheetWriter::skip() {
    next_ += placesPerLabel();
}

void SheetWriter::add(int background, const LabelTexts& texts) {
    addCopies([&](const SheetCell& cell) {
        paintCell(painter_, labelPainter_, request_, cell, background, texts);
    });
}

void SheetWriter::add(int background, const ShapedTexts& texts) {
    addCopies([&](const SheetCell& cell) {
        paintCell(painter_, labelPainter_, request_, cell, background, texts);
    });
}

void SheetWriter::add(const QImage& picture) {
    addCopies([&](const SheetCell& cell) { paintPicture(painter_, request_, cell, picture); });
}

void SheetWriter::addCopies(const std::function<void(const SheetCell&)>& paint) {
    const auto perPage = static_cast<qint64>(cells_.size());
    // The first label releases what the filter has kept since the document was begun.
    if (labels_ == 0) {
        filter_.passOn();
    }
    for (int copy = 0; copy < placesPerLabel(); ++copy) {
        const SheetPlace place = placeOf(request_, perPage, next_++);
        // Skipped places may span whole pages; each is still put out, blank, so that later labels
        // keep their page.
        while (sheet_ < place.page) {
            writer_->newPage();
            ++sheet_;
        }
        paint(cells_[static_cast<std::size_t>(place.cell)]);
        ++labels_;
    }
}

void SheetWriter::abandon() {
    // Ending the painter writes the document's end, so the filter must be cut first to drop it.
    filter_.cutShort();
    if (painter_.isActive()) {
        painter_.end();
    }
    writer_.reset();
}

bool SheetWriter::finish() {
    // The fonts and the cross-reference are written when the painter ends, so the filter has to
    // start holding before that and can finish only after it.
    filter_.holdTail();
    painter_.end();
    writer_.reset();
    return filter_.finish();
}

} // namespace label
