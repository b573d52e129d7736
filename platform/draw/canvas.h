#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

#include <vector>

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

    // Replaces the persistent image with exactly this picture; the canvas takes its size.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    const QImage& image() const { return image_; }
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
    // pixels it would change. Both are empty for a text without ink.
    QRectF glyphBounds(const QString& text) const;
    QRect inkBounds(const QString& text) const;

private:
    struct LaidOutLine {
        QString family;
        float size;
        QString text;
        QList<QGlyphRun> runs;
    };
    // Enough for every line of a label and of the one drawn before it.
    static constexpr std::size_t maxLaidOutLines = 12;
    static constexpr std::size_t maxResolvedFonts = 8;

    struct ResolvedFont {
        QString family;
        float size;
        QFont font; // for the canvas's resolution
        double lineHeightTwips;
    };

    const ResolvedFont& resolvedFont() const;
    const QList<QGlyphRun>& laidOut(const QFont& deviceFont, const QString& line) const;
    // Each non-empty line of the text with the top-left corner of its cell, as print() lays
    // them out.
    void forEachLine(const QString& text,
                     const std::function<void(const QList<QGlyphRun>&, QPointF)>& visit) const;

    QImage picture_;
    QImage image_;
    QString fontName_ = QStringLiteral("LCARS");
    float fontSize_ = 9.0F;
    QRgb foreColor_ = qRgb(0, 0, 0);
    float currentX_ = 0.0F;
    float currentY_ = 0.0F;
    mutable std::vector<ResolvedFont> fonts_;
    mutable std::vector<LaidOutLine> laidOut_;
};

} // namespace platform
