#include "canvas.h"

#include "twips.h"

#include <QFontMetricsF>
#include <QPainter>

namespace platform {

namespace {

// 96 dpi in dots per metre. Painting resolves point sizes against the image's resolution, so
// pinning it makes text size independent of the screen and of the source picture's header.
constexpr int designDotsPerMetre = 3780;

QImage drawableCopy(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    image.setDotsPerMeterX(designDotsPerMetre);
    image.setDotsPerMeterY(designDotsPerMetre);
    return image;
}

} // namespace

Canvas::Canvas(const QImage& picture) {
    setPicture(picture);
}

void Canvas::setPicture(const QImage& picture) {
    picture_ = picture;
    // A detached copy: nothing printed here may reach the box the picture came from.
    image_ = drawableCopy(picture);
}

QFont Canvas::font() const {
    QFont font(fontName_);
    font.setPointSizeF(fontSize_);
    font.setWeight(QFont::Normal);
    // Grey-level antialiasing and no hinting: the label must not change with the desktop's
    // font settings, and sub-pixel colour fringes would end up in saved files.
    font.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void Canvas::print(const QString& text) {
    if (image_.isNull()) {
        return;
    }
    const QFontMetricsF metrics(font(), &image_);
    const double lineHeight = twips::fromPixels(metrics.height());
    const QString crlf = QStringLiteral("\r\n");
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(crlf, start);
        printLine(text.mid(start, end < 0 ? -1 : end - start), lineHeight);
        if (end < 0) {
            break;
        }
        start = end + crlf.size();
    }
}

void Canvas::printLine(const QString& line, double lineHeightTwips) {
    if (!line.isEmpty()) {
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const QFont f = font();
        painter.setFont(f);
        painter.setPen(QColor::fromRgb(foreColor_));
        const QFontMetricsF metrics(f, &image_);
        const QPointF baseline(twips::toPixels(currentX_),
                               twips::toPixels(currentY_) + metrics.ascent());
        painter.drawText(baseline, line);
    }
    currentX_ = 0.0F;
    currentY_ = static_cast<float>(currentY_ + lineHeightTwips);
}

} // namespace platform
