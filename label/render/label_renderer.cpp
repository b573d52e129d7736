#include "label/render/label_renderer.h"

#include "platform/draw/pictures.h"

namespace label {

void drawLabel(platform::Canvas& canvas, const QImage* background,
               const std::function<QString(TextItem)>& textFor) {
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
    drawLabel(canvas, &background, [&texts](TextItem item) { return textOf(texts, item); });
}

namespace {

// Held in the canvas's own pixel format, so that assigning a background to the canvas costs a
// copy and not a conversion on every redraw.
QImage builtInPicture(const QString& path) {
    QImage picture = platform::loadPicture(path).convertToFormat(QImage::Format_RGB32);
    picture.setDotsPerMeterX(platform::Canvas::dotsPerMetre);
    picture.setDotsPerMeterY(platform::Canvas::dotsPerMetre);
    return picture;
}

} // namespace

QImage backgroundPicture(int index) {
    return builtInPicture(QStringLiteral(":/backgrounds/background%1.bmp").arg(index));
}

QImage initialCanvasPicture() {
    return builtInPicture(QStringLiteral(":/backgrounds/canvas-initial.bmp"));
}

} // namespace label
