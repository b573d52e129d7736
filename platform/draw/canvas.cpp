#include "canvas.h"

#include "twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <limits>

namespace platform {

namespace {

// Painting resolves point sizes against the image's resolution, so pinning it makes text size
// independent of the screen and of the source picture's header.
QImage drawableCopy(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    image.setDotsPerMeterX(Canvas::dotsPerMetre);
    image.setDotsPerMeterY(Canvas::dotsPerMetre);
    return image;
}

} // namespace

Canvas::Canvas(const QImage& picture) {
    setPicture(picture);
}

Canvas::Canvas(const Canvas& other)
    : picture_(other.picture_), image_(other.image()), fontName_(other.fontName_),
      fontSize_(other.fontSize_), foreColor_(other.foreColor_), currentX_(other.currentX_),
      currentY_(other.currentY_), fonts_(other.fonts_), laidOut_(other.laidOut_),
      masks_(other.masks_) {}

Canvas& Canvas::operator=(const Canvas& other) {
    if (this != &other) {
        Canvas copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Canvas::Canvas(Canvas&& other) noexcept
    : picture_(std::move(other.picture_)), image_((other.finishDrawing(), std::move(other.image_))),
      fontName_(std::move(other.fontName_)), fontSize_(other.fontSize_),
      foreColor_(other.foreColor_), currentX_(other.currentX_), currentY_(other.currentY_),
      fonts_(std::move(other.fonts_)), laidOut_(std::move(other.laidOut_)),
      masks_(std::move(other.masks_)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        finishDrawing();
        other.finishDrawing();
        picture_ = std::move(other.picture_);
        image_ = std::move(other.image_);
        fontName_ = std::move(other.fontName_);
        fontSize_ = other.fontSize_;
        foreColor_ = other.foreColor_;
        currentX_ = other.currentX_;
        currentY_ = other.currentY_;
        fonts_ = std::move(other.fonts_);
        laidOut_ = std::move(other.laidOut_);
        masks_ = std::move(other.masks_);
    }
    return *this;
}

Canvas::~Canvas() {
    finishDrawing();
}

const QImage& Canvas::image() const {
    finishDrawing();
    return image_;
}

void Canvas::finishDrawing() const {
    painter_.reset();
}

QPainter& Canvas::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return *painter_;
}

void Canvas::setPicture(const QImage& picture) {
    finishDrawing();
    picture_ = picture;
    // A detached copy: nothing printed here may reach the box the picture came from.
    image_ = drawableCopy(picture);
}

QFont Canvas::font() const {
    QFont font(fontName_);
    font.setPointSizeF(fontSize_);
    font.setWeight(QFont::Normal);
    // Grey-level antialiasing and no hinting: the label must not change with the desktop's
    // font settings, and sub-pixel colour fringes would end up in saved files.
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const Canvas::ResolvedFont& Canvas::resolvedFont() {
    const FontKey key{fontName_, fontSize_};
    if (const ResolvedFont* known = fonts_.find(key)) {
        return *known;
    }
    const QFont deviceFont(font(), &image_);
    return fonts_.insert(key, {deviceFont, twips::fromPixels(QFontMetricsF(deviceFont).height())});
}

Canvas::LaidOutLine& Canvas::laidOut(const QFont& deviceFont, const QString& line) {
    LineKey key{{fontName_, fontSize_}, line};
    if (LaidOutLine* known = laidOut_.find(key)) {
        return *known;
    }
    QTextLayout layout(line, deviceFont);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    // One line however long: the canvas clips, it never wraps.
    textLine.setLineWidth(std::numeric_limits<float>::max() / 4);
    layout.endLayout();
    return laidOut_.insert(key, {layout.glyphRuns(), std::nullopt, std::nullopt});
}

void Canvas::draw(LaidOutLine& line, QPointF cellTopLeft) {
    if (GlyphMasks::drawsLikeThePainter(image_, foreColor_)) {
        // A line the toolkit had to draw is tried again: its glyphs may be known by now.
        if (!line.placement || line.placedAt != cellTopLeft) {
            line.placement = masks_.place(line.runs, cellTopLeft);
            line.placedAt = cellTopLeft;
        }
        if (line.placement) {
            finishDrawing();
            GlyphMasks::drawWhite(image_, *line.placement);
            return;
        }
    }
    QPainter& onImage = painter();
    if (onImage.pen().color().rgb() != foreColor_) {
        onImage.setPen(QColor::fromRgb(foreColor_));
    }
    for (const QGlyphRun& run : line.runs) {
        onImage.drawGlyphRun(cellTopLeft, run);
    }
}

void Canvas::print(const QString& text) {
    if (image_.isNull()) {
        return;
    }
    // Fonts and texts are resolved once and kept: a redraw of an unchanged label only blends
    // glyphs.
    const ResolvedFont& resolved = resolvedFont();
    const QFont& deviceFont = resolved.font;
    const double lineHeight = resolved.lineHeightTwips;
    const QString crlf = QStringLiteral("\r\n");
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(crlf, start);
        const QString line = text.mid(start, end < 0 ? -1 : end - start);
        if (!line.isEmpty()) {
            const QPointF cellTopLeft(twips::toPixels(currentX_), twips::toPixels(currentY_));
            draw(laidOut(deviceFont, line), cellTopLeft);
        }
        currentX_ = 0.0F;
        currentY_ = static_cast<float>(currentY_ + lineHeight);
        if (end < 0) {
            break;
        }
        start = end + crlf.size();
    }
}

} // namespace platform
