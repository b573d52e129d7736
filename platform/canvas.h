#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace platform {

// A drawing surface with a persistent image: the picture last assigned to it with every text
// printed since. Coordinates are twips from the top-left corner, font sizes points at 96 dpi,
// whatever the screen, so the same label gives the same pixels in a window, a test or a batch.
class Canvas {
public:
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

private:
    void printLine(const QString& line, double lineHeightTwips);

    QImage picture_;
    QImage image_;
    QString fontName_ = QStringLiteral("LCARS");
    float fontSize_ = 9.0F;
    QRgb foreColor_ = qRgb(0, 0, 0);
    float currentX_ = 0.0F;
    float currentY_ = 0.0F;
};

} // namespace platform
