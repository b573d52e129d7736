#pragma once

#include "label/render/label_layout.h"

#include <QImage>

class QPainter;

namespace label {

// Paints a label into the rectangle (0, 0)–(284, 58) of the painter's coordinates, one unit a
// pixel of the label at its natural size: the background as shapes and the four texts as text,
// with the fonts, sizes, origins and line breaks of the canvas drawing, clipped at the label's
// edges. Scaled, it stays sharp at any size; on a PDF device the texts stay text.
void paintLabel(QPainter& painter, int background, const LabelTexts& texts);

// The label drawn from the shapes at `scale` times its natural size, texts at `scale` times
// their sizes, for a resolution of `scale` times 96 dpi.
QImage renderedLabel(int background, const LabelTexts& texts, int scale);

} // namespace label
