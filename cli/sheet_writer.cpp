#include "sheet_writer.h"

#include "pdf_subset_names.h"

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

SheetWriter::SheetWriter(const SheetRequest& request, const QString& title)
    : layout_(request.geometry), cropMarks_(request.cropMarks), device_(&bytes_) {
    device_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&device_);
    writer_->setResolution(resolution);
    writer_->setCreator(QCoreApplication::applicationName());
    writer_->setTitle(title);
    writer_->setPageLayout(QPageLayout(
        QPageSize(layout_.sheet(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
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

void SheetWriter::skip() {
    ++next_;
}

void SheetWriter::add(int background, const label::LabelTexts& texts) {
    const int sheet = next_ / layout_.perSheet();
    const int cell = next_ % layout_.perSheet();
    ++next_;
    while (sheet_ < sheet) {
        writer_->newPage();
        ++sheet_;
    }
    const QRectF place = layout_.labelRect(cell);
    painter_.save();
    painter_.translate(place.topLeft());
    painter_.scale(place.width() / label::background::width,
                   place.height() / label::background::height);
    label::paintLabel(painter_, background, texts);
    painter_.restore();
    if (cropMarks_) {
        painter_.save();
        painter_.setPen(QPen(Qt::black, markWidthMm, Qt::SolidLine, Qt::FlatCap));
        painter_.drawLines(layout_.cropMarks(cell));
        painter_.restore();
    }
    ++labels_;
}

QByteArray SheetWriter::finish() {
    painter_.end();
    writer_.reset();
    device_.close();
    return withSubsetBaseFonts(bytes_);
}

} // namespace cli
