#include "platform/window/controls.h"

#include <QFontMetrics>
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
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setText(shown);
}

namespace {

// A caption as it is read out: "&&" is a literal "&", a single "&" only marks the access key.
QString withoutAccessMark(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size()) {
            break;
        }
        plain += caption[i];
    }
    return plain;
}

} // namespace

// The name stays the caption when the shown text wraps: a screen reader should not read the
// break that only the button's width puts there.
CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), caption_(caption) {
    setAccessibleName(withoutAccessMark(caption));
}

void CommandButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    wrapCaption();
}

void CommandButton::wrapCaption() {
    const QFontMetrics metrics(font());
    auto widthOf = [&metrics](QString text) {
        return metrics.horizontalAdvance(text.remove(QLatin1Char('&')));
    };
    const int room = width() - 4;
    QString shown = caption_;
    if (widthOf(caption_) > room) {
        // Break before an opening bracket or after a blank when that fits, else where the first
        // line is fullest; an "&" mark stays with its letter.
        qsizetype best = -1;
        for (qsizetype split = caption_.size() - 1; split > 0; --split) {
            if (caption_[split - 1] == QLatin1Char('&') || widthOf(caption_.left(split)) > room) {
                continue;
            }
            if (best < 0) {
                best = split;
            }
            if (caption_[split] == QLatin1Char('(') || caption_[split - 1] == QLatin1Char(' ')) {
                best = split;
                break;
            }
        }
        if (best > 0) {
            shown = caption_.left(best) + QLatin1Char('\n') + caption_.mid(best);
        }
    }
    if (text() != shown) {
        setText(shown);
    }
}

LineControl::LineControl(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::paintEvent(QPaintEvent* /*event*/) {
    QPainter(this).fillRect(rect(), color_);
}

} // namespace platform
