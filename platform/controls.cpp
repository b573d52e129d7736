/*
 * Two small widgets: a wrapping plain-text label and a rectangle filled with one colour.
 */
#include "controls.h"

#include <QPainter>

namespace platform {

FixedLabel::FixedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
}

void FixedLabel::setCaption(const QString& caption) {
    caption_ = caption;
    QString shown = caption;
    // Only the displayed copy gets bare line feeds; caption_ keeps its CR LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(shown);
}

LineControl::LineControl(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    // Clicks go to whatever lies beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter(this).fillRect(rect(), color_);
}

} // namespace platform
