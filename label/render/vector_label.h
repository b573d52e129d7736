#pragma once

#include "label/render/background_shape.h"
#include "label/render/label_layout.h"
#include "label/render/shaped_text.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <array>

class QPainter;

namespace label {

// Paints a label into the rectangle (0, 0)–(284, 58) of the painter's coordinates, one unit a
// pixel of the label at its natural size: the background as shapes and the four texts as text,
// with the fonts, sizes, origins and line breaks of the canvas drawing, clipped at the label's
// edges. Scaled, it stays sharp at any size; on a PDF device the texts stay text.
void paintLabel(QPainter& painter, int background, const LabelTexts& texts);

// Paints labels one after another as paintLabel() does, keeping what they share from one label
// to the next: the four texts' fonts and the lines laid out lately, which a batch mostly
// repeats (the small print, a title). Each painter draws the same. Field::Unprinted leaves
// the field beside the bar's ends to the stock beneath.
class LabelPainter {
public:
    void paint(QPainter& painter, int background, const LabelTexts& texts,
               background::Field field = background::Field::Painted);
    // The same with the texts laid out ahead, maybe by a shaper in another thread: a PDF
    // draws their glyphs in this thread's own fonts.
    void paint(QPainter& painter, int background, const ShapedTexts& texts,
               background::Field field = background::Field::Painted);

private:
    // One line of text `item` as glyph runs at the natural size, for a device other than a PDF.
    const QList<QGlyphRun>& laidOut(std::size_t item, const QString& line);
    // The pieces of a line another shaper laid out, in this painter's own fonts.
    QList<GlyphPiece> ownPieces(const ShapedLine& line);
    void paintShaped(QPainter& painter, int background, const ShapedTexts& texts, bool ownFonts,
                     background::Field field);

    TextShaper shaper_;
    std::array<QHash<QString, QList<QGlyphRun>>, textItems.size()> lines_;
    QHash<int, int> foreignFonts_; // another shaper's font index, and the same font here
};

// The label drawn from the shapes at `scale` times its natural size, texts at `scale` times
// their sizes, for a resolution of `scale` times 96 dpi.
QImage renderedLabel(int background, const LabelTexts& texts, int scale);

} // namespace label
