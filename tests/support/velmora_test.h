#pragma once

#include "platform/window/messagebox.h"
#include "platform/window/runtime.h"

#include <QImage>
#include <QMessageBox>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// Messages the code under test would have shown, kept for the test to read.
class RecordingMessageBox final : public platform::MessageBox {
public:
    explicit RecordingMessageBox(QStringList& shown) : shown_(shown) {}
    void show(const QString& text, QWidget* /*parent*/) override { shown_.append(text); }

private:
    QStringList& shown_;
};

namespace velmora_test {

// The bounding box of the pixels where two images of one size differ; empty when equal.
inline QRect changedArea(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            if (left.pixel(x, y) != right.pixel(x, y)) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

inline bool samePixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() && changedArea(a, b).isNull();
}

// A message the toolkit's own message box showed.
struct ShownMessage {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Runs an action that opens the real message box, notes what the box shows and presses OK.
inline ShownMessage answerMessageBox(const std::function<void()>& action) {
    ShownMessage seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&seen, &poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = {true, box->icon(), box->text()};
            poll.stop();
            box->accept();
        }
    });
    poll.start();
    action();
    return seen;
}

} // namespace velmora_test

// A test main that runs the suite inside the program's own application object, so fonts,
// substitutions and services are those the editor uses.
#define VELMORA_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        platform::Runtime runtime(argc, argv);                                                     \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
