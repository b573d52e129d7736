#pragma once

#include "label/render/label_layout.h"

#include "platform/draw/canvas.h"

#include <QImage>

#include <functional>

namespace label {

// Draws a label on the canvas: the background, when there is one, replaces the whole
// persistent image; then the four texts are printed in white at their sizes and origins. Each
// text is asked for just before it is printed and drawn exactly as given.
void drawLabel(platform::Canvas& canvas, const QImage* background,
               const std::function<QString(TextItem)>& textFor);

// The same drawing for a label held as values.
void drawLabel(platform::Canvas& canvas, const QImage& background, const LabelTexts& texts);

// The built-in background pictures and the canvas's initial picture.
QImage backgroundPicture(int index);
QImage initialCanvasPicture();

} // namespace label
