#pragma once

#include "platform/draw/glyph_masks.h"
#include "platform/draw/line_shaper.h"
#include "platform/draw/lru_cache.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// A drawing surface with a persistent image: the picture last assigned to it with every text
// printed since. Coordinates are twips from the top-left corner, font sizes points at 96 dpi,
// whatever the screen, so the same label gives the same pixels in a window, a test or a batch.
class Canvas {
public:
    // 96 dpi, the resolution the canvas draws at.
    static constexpr int dotsPerMetre = 3780;

    Canvas() = default;
    explicit Canvas(const QImage& picture);
    // A copy or a moved canvas holds the image as drawn so far; the painter stays behind.
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas& other);
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;
    ~Canvas();

    // Replaces the persistent image with exactly this picture; the canvas takes its size.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // The persistent image with every text printed so far.
    const QImage& image() const;
    QSize size() const { return image_.size(); }

    void setFontName(const QString& name) { fontName_ = name; }
    const QString& fontName() const { return fontName_; }
    void setFontSize(float points) { fontSize_ = points; }
    float fontSize() const { return fontSize_; }
    void setForeColor(QRgb color) { foreColor_ = color; }
    QRgb foreColor() const { return foreColor_; }

    void setCurrentX(float twips) { currentX_ = twips; }
    void setCurrentY(float twips) { currentY_ = twips; }
    float currentX() const { return currentX_; }
    float currentY() const { return currentY_; }

    // Draws the text with the top-left corner of its character cell at the current position,
    // touching only glyph pixels and clipped at the edges. CR LF draws nothing and starts the
    // next line; afterwards the position stands at the start of the line below the text.
    void print(const QString& text);

    // The font as the canvas draws it, for measuring what print() will draw.
    QFont font() const;

    // Where print(text) would put ink at the current position and font size if the canvas
    // had no edges, in pixels. glyphBounds is the glyphs' boxes as the font gives them, cheap
    // but up to a pixel off the drawing; inkBounds draws the text aside and is exact: the
    // pixels it would change. Both are empty for a text without ink. Not const: the lines
    // they lay out are kept for the print() that usually follows.
    QRectF glyphBounds(const QString& text);
    QRect inkBounds(const QString& text);

    struct FontKey {
        QString family;
        float size;
        friend bool operator==(const FontKey&, const FontKey&) = default;
        friend size_t qHash(const FontKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.family, key.size);
        }
    };
    struct LineKey {
        FontKey font;
        QString text;
        friend bool operator==(const LineKey&, const LineKey&) = default;
        friend size_t qHash(const LineKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.font, key.text);
        }
    };

    // Where a text's ink goes depends on its font, its characters and the fraction of a pixel
    // it starts on.
    struct InkKey {
        LineKey line;
        float x;
        float y;
        friend bool operator==(const InkKey&, const InkKey&) = default;
        friend size_t qHash(const InkKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.line, key.x, key.y);
        }
    };

private:
    // A batch's working set: the lines its rows share, besides the ones each row brings.
    static constexpr std::size_t maxLaidOutLines = 256;
    static constexpr std::size_t maxResolvedFonts = 8;
    // The texts a batch repeats on every row, measured once.
    static constexpr std::size_t maxMeasuredInks = 64;

    struct ResolvedFont {
        QFont font; // for the canvas's resolution
        double lineHeightTwips;
        LineShaper shaper;
    };

    ResolvedFont& resolvedFont();
    struct LaidOutLine {
        QList<QGlyphRun> runs;
        // Where the glyphs went when the line was last drawn, for drawing it again there.
        std::optional<QPointF> placedAt;
        std::optional<GlyphMasks::Placement> placement;
        QRect placedInk; // the pixels the placed glyphs cover
        // The glyphs' boxes drawn at the origin, once measured: rows of a batch check the
        // same lines against their rooms again and again.
        std::optional<QRectF> glyphBox;
    };
    LaidOutLine& laidOut(ResolvedFont& resolved, const QString& line);
    // Each non-empty line of the text with the top-left corner of its cell, as print() lays
    // them out.
    void forEachLine(const QString& text,
                     const std::function<void(const QList<QGlyphRun>&, QPointF)>& visit);
    void draw(LaidOutLine& line, QPointF cellTopLeft);
    // inkBounds without its record of texts measured before.
    QRect measuredInk(const QString& text);
    // The ink of a text whose glyphs all have masks; nothing when one has none yet.
    std::optional<QRect> inkFromMasks(const QString& text);
    QPainter& painter();
    // Readies the image for the picture it was last assigned by copying back only the pixels
    // drawn since; false when it cannot: another picture, or an image shared or not yet drawn.
    bool putBack(const QImage& picture);
    // Lets the image go: the texts drawn so far are in its pixels.
    void finishDrawing() const;

    QImage picture_;
    QImage image_;
    QString fontName_ = QStringLiteral("LCARS");
    float fontSize_ = 9.0F;
    QRgb foreColor_ = qRgb(0, 0, 0);
    float currentX_ = 0.0F;
    float currentY_ = 0.0F;
    // The pixels of the image that may differ from the picture's.
    QRect drawn_;
    LruCache<FontKey, ResolvedFont> fonts_{maxResolvedFonts};
    LruCache<LineKey, LaidOutLine> laidOut_{maxLaidOutLines};
    LruCache<InkKey, QRect> inks_{maxMeasuredInks};
    GlyphMasks masks_;
    // One painter for all the texts of a label, open from the first text to the next read of
    // the image or assignment of a picture.
    mutable std::unique_ptr<QPainter> painter_;
};

} // namespace platform
