#include "canvas.h"

#include "twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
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

namespace platform {

void Canvas::forEachLine(const QString& text,
                         const std::function<void(const QList<QGlyphRun>&, QPointF)>& visit) const {
    const ResolvedFont& resolved = resolvedFont();
    const QString crlf = QStringLiteral("\r\n");
    float x = currentX_;
    float y = currentY_;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(crlf, start);
        const QString line = text.mid(start, end < 0 ? -1 : end - start);
        if (!line.isEmpty()) {
            visit(laidOut(resolved.font, line), QPointF(twips::toPixels(x), twips::toPixels(y)));
        }
        if (end < 0) {
            return;
        }
        x = 0.0F;
        y = static_cast<float>(y + resolved.lineHeightTwips);
        start = end + crlf.size();
    }
}

QRectF Canvas::glyphBounds(const QString& text) const {
    QRectF bounds;
    if (image_.isNull()) {
        return bounds;
    }
    forEachLine(text, [&bounds](const QList<QGlyphRun>& runs, QPointF cellTopLeft) {
        for (const QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                const QRectF glyph = font.boundingRect(glyphs[i]);
                if (!glyph.isEmpty()) {
                    bounds |= glyph.translated(positions[i] + cellTopLeft);
                }
            }
        }
    });
    return bounds;
}

QRect Canvas::inkBounds(const QString& text) const {
    // The font's boxes are close enough to size a scratch picture that surely holds the ink.
    constexpr int margin = 3;
    const QRect area = glyphBounds(text).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    if (area.isEmpty() || image_.isNull()) {
        return {};
    }
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDotsPerMeterX(dotsPerMetre);
    scratch.setDotsPerMeterY(dotsPerMetre);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(Qt::white);
        // Moved by whole pixels only, so every glyph lands on the same fraction of a pixel as
        // on the canvas and covers the same pixels.
        const QPointF shift(area.left(), area.top());
        forEachLine(text, [&painter, shift](const QList<QGlyphRun>& runs, QPointF cellTopLeft) {
            for (const QGlyphRun& run : runs) {
                painter.drawGlyphRun(cellTopLeft - shift, run);
            }
        });
    }
    int left = scratch.width();
    int right = -1;
    int top = scratch.height();
    int bottom = -1;
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x) {
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {};
    }
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(area.topLeft());
}

} // namespace platform
