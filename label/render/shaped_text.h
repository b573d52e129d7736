#pragma once

#include "label/render/label_layout.h"
#include "label/render/pdf_units.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <array>
#include <cstddef>
#include <vector>

// A label's texts laid out as glyphs for a PDF, as plain data: a run lays out the next labels
// on one thread while another draws, and a font, which belongs to the thread that made it, is
// named by its index into the shaper's own.
namespace label {

// Qt's PDF writer gives a whole number as it is and every other one with nine digits. Glyph
// positions are 64ths of a pixel: drawn 64 times larger in a space 64 times smaller, every step
// from one glyph to the next is a whole number, the glyphs stay where they are and the page
// grows by a third less text.
inline constexpr int pdfTextScale = pdf_units::perPixel;

// Glyphs of one font that follow each other on a line, in 64ths of a pixel from the line's
// origin.
struct GlyphPiece {
    int font = 0; // index into the fonts of the shaper that laid it out
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QGlyphRun::GlyphRunFlags flags;

    bool operator==(const GlyphPiece&) const = default;
};

// One line of one of the label's texts, its pieces in reading order.
struct ShapedLine {
    std::size_t item = 0; // index into textItems
    QString text;
    QPointF origin; // the line's top left, in 64ths of a pixel
    QList<GlyphPiece> pieces;
};

// The lines of a label's four texts, in the order they are drawn.
using ShapedTexts = std::vector<ShapedLine>;

// The line as the canvas lays it out at 96 dpi, one glyph run a font and a stretch without a
// gap, by where they begin.
QList<QGlyphRun> laidOutLine(const QFont& font, const QString& line);

// Lays out the texts of labels one after another, keeping the fonts and the lines laid out
// lately, which a batch mostly repeats. Each shaper is used in one thread.
class TextShaper {
public:
    TextShaper();

    ShapedTexts shape(const LabelTexts& texts);
    // One line of the text `item`, at the PDF's 64 times.
    const QList<GlyphPiece>& line(std::size_t item, const QString& text);

    // The face, weight and size of text `item`, laid out on a 96-dpi device.
    const QFont& font(std::size_t item) const { return texts_[item].font; }
    // The distance from one line of text `item` to the next, in twips.
    double lineHeight(std::size_t item) const { return texts_[item].lineHeight; }
    // The 64 times larger font a piece names, usable in this shaper's thread only.
    const QRawFont& pdfFont(int index) const { return fonts_[index].second; }

private:
    struct Text {
        QFont font;
        double lineHeight = 0;
        QHash<QString, QList<GlyphPiece>> lines;
    };
    int fontIndex(const QRawFont& font);

    QImage device_;
    std::array<Text, textItems.size()> texts_;
    QList<QPair<QRawFont, QRawFont>> fonts_; // each font and its 64 times larger twin
};

} // namespace label
