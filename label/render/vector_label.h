#pragma once

#include "label/render/label_layout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRawFont>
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
// repeats (the small print, a title). Each painter draws the same.
class LabelPainter {
public:
    LabelPainter();
    void paint(QPainter& painter, int background, const LabelTexts& texts);

private:
    // One text of the label: its font, its line height in twips, and its lines laid out lately,
    // as glyph runs at the natural size and, for a PDF, in 64ths of a pixel.
    struct Text {
        QFont font;
        double lineHeight = 0;
        QHash<QString, QList<QGlyphRun>> lines;
        QHash<QString, QList<QGlyphRun>> pdfLines;
    };
    const QList<QGlyphRun>& laidOut(Text& text, const QString& line, bool forPdf);
    void paintText(QPainter& painter, std::size_t item, const QString& text, bool forPdf);

    QImage device_;
    std::array<Text, textItems.size()> texts_;
    QList<QPair<QRawFont, QRawFont>> pdfFonts_; // each font and its 64 times larger twin
};

// The label drawn from the shapes at `scale` times its natural size, texts at `scale` times
// their sizes, for a resolution of `scale` times 96 dpi.
QImage renderedLabel(int background, const LabelTexts& texts, int scale);

} // namespace label
