#pragma once

#include <QString>

class QWidget;

namespace platform {

// A modal message with one OK button and the application's title.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    // A message of the program's design: no icon.
    virtual void show(const QString& text, QWidget* parent) = 0;
    // A failure the user is told about, marked as a warning. A box that shows no icons shows
    // it like any other message.
    virtual void showWarning(const QString& text, QWidget* parent) { show(text, parent); }
};

class QtMessageBox final : public MessageBox {
public:
    void show(const QString& text, QWidget* parent) override;
    void showWarning(const QString& text, QWidget* parent) override;
};

} // namespace platform
