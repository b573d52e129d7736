#include "canvas.h"

#include "twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <limits>

#include <optional>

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

void Canvas::setPicture(const QImage& picture) {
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

const Canvas::ResolvedFont& Canvas::resolvedFont() const {
    for (const ResolvedFont& known : fonts_) {
        if (known.size == fontSize_ && known.family == fontName_) {
            return known;
        }
    }
    const QFont deviceFont(font(), &image_);
    if (fonts_.size() >= maxResolvedFonts) {
        fonts_.erase(fonts_.begin());
    }
    fonts_.push_back(
        {fontName_, fontSize_, deviceFont, twips::fromPixels(QFontMetricsF(deviceFont).height())});
    return fonts_.back();
}

const QList<QGlyphRun>& Canvas::laidOut(const QFont& deviceFont, const QString& line) const {
    for (const LaidOutLine& known : laidOut_) {
        if (known.size == fontSize_ && known.text == line && known.family == fontName_) {
            return known.runs;
        }
    }
    QTextLayout layout(line, deviceFont);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    // One line however long: the canvas clips, it never wraps.
    textLine.setLineWidth(std::numeric_limits<float>::max() / 4);
    layout.endLayout();
    if (laidOut_.size() >= maxLaidOutLines) {
        laidOut_.erase(laidOut_.begin());
    }
    laidOut_.push_back({fontName_, fontSize_, line, layout.glyphRuns()});
    return laidOut_.back().runs;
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
    std::optional<QPainter> painter;
    const QString crlf = QStringLiteral("\r\n");
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(crlf, start);
        const QString line = text.mid(start, end < 0 ? -1 : end - start);
        if (!line.isEmpty()) {
            if (!painter) {
                painter.emplace(&image_);
                painter->setRenderHint(QPainter::TextAntialiasing, true);
                painter->setPen(QColor::fromRgb(foreColor_));
            }
            const QPointF cellTopLeft(twips::toPixels(currentX_), twips::toPixels(currentY_));
            for (const QGlyphRun& run : laidOut(deviceFont, line)) {
                painter->drawGlyphRun(cellTopLeft, run);
            }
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
