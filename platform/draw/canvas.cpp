#include "platform/draw/canvas.h"

#include "platform/draw/text_lines.h"
#include "platform/draw/twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cstring>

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
      currentY_(other.currentY_), drawn_(other.drawn_), fonts_(other.fonts_),
      laidOut_(other.laidOut_), inks_(other.inks_), masks_(other.masks_) {}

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
      drawn_(other.drawn_), fonts_(std::move(other.fonts_)), laidOut_(std::move(other.laidOut_)),
      inks_(std::move(other.inks_)), masks_(std::move(other.masks_)) {}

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
        drawn_ = other.drawn_;
        fonts_ = std::move(other.fonts_);
        laidOut_ = std::move(other.laidOut_);
        inks_ = std::move(other.inks_);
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
    if (putBack(picture)) {
        return;
    }
    picture_ = picture;
    // A detached copy: nothing printed here may reach the box the picture came from.
    image_ = drawableCopy(picture);
    drawn_ = {};
}

bool Canvas::putBack(const QImage& picture) {
    // Only an image of the canvas's own, drawn on since it was the very same picture: the
    // pixels outside drawn_ are the picture's still.
    if (picture.cacheKey() != picture_.cacheKey() || picture_.format() != QImage::Format_RGB32 ||
        image_.size() != picture_.size() || !image_.isDetached() ||
        image_.constBits() == picture_.constBits()) {
        return false;
    }
    const QRect area = drawn_ & image_.rect();
    drawn_ = {};
    if (area.isEmpty()) {
        return true;
    }
    uchar* const bits = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    const std::size_t bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::memcpy(bits + y * stride + area.left() * qsizetype{sizeof(QRgb)},
                    picture_.constScanLine(y) + area.left() * qsizetype{sizeof(QRgb)}, bytes);
    }
    return true;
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

Canvas::ResolvedFont& Canvas::resolvedFont() {
    return fonts_.findOrMake({fontName_, fontSize_}, [this] {
        const QFont deviceFont(font(), &image_);
        return ResolvedFont{deviceFont, twips::fromPixels(QFontMetricsF(deviceFont).height()),
                            LineShaper(deviceFont)};
    });
}

Canvas::LaidOutLine& Canvas::laidOut(ResolvedFont& resolved, const QString& line) {
    return laidOut_.findOrMake({{fontName_, fontSize_}, line}, [&resolved, &line] {
        // A new plain line is shaped directly, to the same glyphs; any other takes the
        // toolkit's whole text layout.
        std::optional<QList<QGlyphRun>> runs = resolved.shaper.shape(line);
        if (!runs) {
            runs = layOutLine(resolved.font, line);
        }
        return LaidOutLine{std::move(*runs), std::nullopt, std::nullopt, {}, std::nullopt};
    });
}

void Canvas::draw(LaidOutLine& line, QPointF cellTopLeft) {
    if (GlyphMasks::drawsLikeThePainter(image_, foreColor_)) {
        // A line the toolkit had to draw is tried again: its glyphs may be known by now.
        if (!line.placement || line.placedAt != cellTopLeft) {
            line.placement = masks_.place(line.runs, cellTopLeft);
            line.placedAt = cellTopLeft;
            line.placedInk = line.placement ? GlyphMasks::covered(*line.placement) : QRect();
        }
        if (line.placement) {
            finishDrawing();
            GlyphMasks::drawWhite(image_, *line.placement);
            drawn_ |= line.placedInk;
            return;
        }
    }
    // Where the painter's glyphs go is not worked out here.
    drawn_ = image_.rect();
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
    ResolvedFont& resolved = resolvedFont();
    const double lineHeight = resolved.lineHeightTwips;
    const TwipsPoint next = forEachTextLine(
        text, {currentX_, currentY_}, lineHeight, [&](const QString& line, TwipsPoint at) {
            draw(laidOut(resolved, line), QPointF(twips::toPixels(at.x), twips::toPixels(at.y)));
        });
    currentX_ = next.x;
    currentY_ = next.y;
}

} // namespace platform

namespace platform {

void Canvas::forEachLine(const QString& text,
                         const std::function<void(const QList<QGlyphRun>&, QPointF)>& visit) {
    ResolvedFont& resolved = resolvedFont();
    forEachTextLine(text, {currentX_, currentY_}, resolved.lineHeightTwips,
                    [&](const QString& line, TwipsPoint at) {
                        visit(laidOut(resolved, line).runs,
                              QPointF(twips::toPixels(at.x), twips::toPixels(at.y)));
                    });
}

namespace {

QRectF glyphBoxAtOrigin(const QList<QGlyphRun>& runs) {
    QRectF bounds;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF glyph = font.boundingRect(glyphs[i]);
            if (!glyph.isEmpty()) {
                bounds |= glyph.translated(positions[i]);
            }
        }
    }
    return bounds;
}

} // namespace

QRectF Canvas::glyphBounds(const QString& text) {
    QRectF bounds;
    if (image_.isNull()) {
        return bounds;
    }
    ResolvedFont& resolved = resolvedFont();
    forEachTextLine(text, {currentX_, currentY_}, resolved.lineHeightTwips,
                    [&](const QString& line, TwipsPoint at) {
                        LaidOutLine& laid = laidOut(resolved, line);
                        if (!laid.glyphBox) {
                            laid.glyphBox = glyphBoxAtOrigin(laid.runs);
                        }
                        if (!laid.glyphBox->isEmpty()) {
                            bounds |= laid.glyphBox->translated(twips::toPixels(at.x),
                                                                twips::toPixels(at.y));
                        }
                    });
    return bounds;
}

QRect Canvas::inkBounds(const QString& text) {
    if (image_.isNull()) {
        return {};
    }
    return inks_.findOrMake({{{fontName_, fontSize_}, text}, currentX_, currentY_},
                            [this, &text] { return measuredInk(text); });
}

std::optional<QRect> Canvas::inkFromMasks(const QString& text) {
    QRect ink;
    bool complete = true;
    forEachLine(text, [&](const QList<QGlyphRun>& runs, QPointF cellTopLeft) {
        const std::optional<GlyphMasks::Placement> placement =
            complete ? masks_.placeCaptured(runs, cellTopLeft) : std::nullopt;
        if (placement) {
            ink |= GlyphMasks::covered(*placement);
        } else {
            complete = false;
        }
    });
    return complete ? std::optional<QRect>(ink) : std::nullopt;
}

QRect Canvas::measuredInk(const QString& text) {
    // The masks hold exactly the pixels the painter covers, so glyphs captured for drawing
    // measure the text without drawing it again.
    if (const std::optional<QRect> ink = inkFromMasks(text)) {
        return *ink;
    }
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
