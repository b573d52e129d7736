#pragma once

#include <label_layout.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace platform {
class Canvas;
}

namespace cli {

enum class Format { Bmp, Png };

// One label as the user wrote it down: on the command line or in one row of a file.
struct LabelOrder {
    qint64 line = 0; // the row's line in the file; 0 for the command line
    QString background = QStringLiteral("0");
    label::LabelTexts texts = label::defaultTexts();
    QString output;
};

struct OutputRules {
    std::optional<Format> format; // from the file name when not forced
    bool replace = false;
    QDir base; // relative output names are taken from here
};

// A label that passed every check and only has to be drawn and written.
struct CheckedLabel {
    int background = 0;
    label::LabelTexts texts;
    QString path; // absolute and clean, so two names of one file compare equal
    Format format = Format::Bmp;
};

// The name of an item's column, and of its command-line option.
QString itemKey(label::TextItem item);

// Refuses what the editor could not have drawn, instead of drawing something else: an unknown
// background, a text longer than its box takes, an output that is missing, of an unknown kind
// or already there when replacing was not asked for. The message says what to change.
std::variant<CheckedLabel, QString> check(const LabelOrder& order, const OutputRules& rules);

// A built-in background, decoded into the canvas's own pixel format.
QImage canvasBackground(int index);

// The five built-in backgrounds, decoded once and shared read-only by every thread.
class Backgrounds {
public:
    Backgrounds();
    const QImage& operator[](int index) const {
        return pictures_.at(static_cast<std::size_t>(index));
    }

private:
    std::array<QImage, label::backgroundCount> pictures_;
};

// Draws the label on the canvas as the editor's 更新 does and writes it atomically. A file
// that is there is replaced only when the rules allow; a failure is a platform::Failure. The
// file is not yet durable: the caller syncs its folder once all labels are written.
void make(const CheckedLabel& checked, const QImage& background, platform::Canvas& canvas,
          bool replace);

} // namespace cli
