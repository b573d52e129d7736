#pragma once

#include <messagebox.h>
#include <runtime.h>

#include <QImage>
#include <QRect>
#include <QStringList>
#include <QTest>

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

} // namespace velmora_test

// A test main that runs the suite inside the program's own application object, so fonts,
// substitutions and services are those the editor uses.
#define VELMORA_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        platform::Runtime runtime(argc, argv);                                                     \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
