#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace platform {

// A label of fixed size: its caption wraps at the label's width, each CR LF starts a line, and
// what does not fit is cut off.
class FixedLabel : public QLabel {
    Q_OBJECT

public:
    explicit FixedLabel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

private:
    QString caption_;
};

// A command button whose caption wraps onto a second line when it is wider than the button,
// as a classic command button's does, instead of being cut off at both ends.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

    const QString& caption() const { return caption_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void wrapCaption();

    QString caption_;
};

// A straight horizontal line of a given colour and thickness, cut off at its container's edge.
class LineControl : public QWidget {
    Q_OBJECT

public:
    LineControl(QColor color, QWidget* parent = nullptr);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

} // namespace platform
