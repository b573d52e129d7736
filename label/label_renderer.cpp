/*
 * Draws a label by moving the canvas's font size and position through the textItems table, one
 * print per entry, and loads the background bitmaps from Qt resources.
 */
#include "label_renderer.h"

#include <pictures.h>

namespace label {

void drawLabel(platform::Canvas& canvas, const QImage* background,
               const std::function<QString(TextItem)>& textFor) {
    // Null leaves the canvas's current picture in place beneath the texts.
    if (background != nullptr) {
        canvas.setPicture(*background);
    }
    canvas.setFontSize(textItems.front().points);
    canvas.setForeColor(textColor);
    for (const TextItemLayout& layout : textItems) {
        canvas.setFontSize(layout.points);
        canvas.setCurrentX(layout.x);
        canvas.setCurrentY(layout.y);
        canvas.print(textFor(layout.item));
    }
}

void drawLabel(platform::Canvas& canvas, const QImage& background, const LabelTexts& texts) {
    // Capturing by reference is enough: the callback runs only before this call returns.
    drawLabel(canvas, &background, [&texts](TextItem item) { return textOf(texts, item); });
}

// Index 3 loads background3.bmp.
QImage backgroundPicture(int index) {
    return platform::loadPicture(QStringLiteral(":/backgrounds/background%1.bmp").arg(index));
}

QImage initialCanvasPicture() {
    return platform::loadPicture(QStringLiteral(":/backgrounds/canvas-initial.bmp"));
}

} // namespace label
