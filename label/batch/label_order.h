#pragma once

#include "label/batch/folder_beneath.h"
#include "label/batch/output_file.h"
#include "label/batch/output_format.h"

#include "label/render/label_layout.h"
#include "label/render/text_room.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace platform {
class Canvas;
}

namespace label::batch {

// One label as the user wrote it down: on the command line or in one row of a file. A text
// left out is empty, as in every merge tool.
struct LabelOrder {
    qint64 line = 0; // the row's line in the file; 0 for the command line
    QString background = QStringLiteral("0");
    label::LabelTexts texts{};
    QString output;
};

// What the texts left out are: empty, or with --editor-texts the ones the editor starts with,
// for those who want the editor's label.
label::LabelTexts textsLeftOut(bool editorTexts);

struct OutputRules {
    std::optional<Format> format; // from the file name when not forced
    bool replace = false;
    QDir base;               // relative output names are taken from here
    bool confined = false;   // every output must lie below base
    bool makeParents = true; // the folders above an output are made; else they must be there
    // Base held open while confined: outputs are found from it, and no link leads them out.
    std::shared_ptr<const FolderHandle> baseFolder;
    bool strict = false; // a text running off its room fails its label
    int scale = 1;       // bitmaps this many times the natural size
};

// A label that passed every check and only has to be drawn and written.
struct CheckedLabel {
    int background = 0;
    label::LabelTexts texts;
    QString path; // absolute and clean, so two names of one file compare equal; empty for stdout
    Format format = Format::Bmp;
    bool standardOutput = false; // "-" on the command line
};

// The name of an item's column, and of its command-line option.
QString itemKey(label::TextItem item);

// Refuses what the editor could not have drawn, instead of drawing something else: an unknown
// background, a text longer than its box takes, an output that is missing or of an unknown
// kind. The message says what to change.
std::variant<CheckedLabel, QString> checkValues(const LabelOrder& order, const OutputRules& rules);

// Refuses to write where the rules forbid: over a file that is there when replacing was not
// asked for, or outside the base folder when the outputs are confined to it.
std::optional<QString> checkDestination(const CheckedLabel& label, const OutputRules& rules);

// checkValues, then checkDestination.
std::variant<CheckedLabel, QString> checkOrder(const LabelOrder& order, const OutputRules& rules);

// The same checks of the drawing alone, for labels that are not written to a file of their
// own: the background's index, or what to change.
std::variant<int, QString> checkDrawing(const LabelOrder& order);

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

// Draws the label on the canvas as the editor's 更新 does and writes it atomically, creating
// the folders it goes in. A file that is there is replaced only when the rules allow; a
// failure is a platform::Failure. Returns where texts run off their rooms; under strict rules
// such a label is a failure and is not written. The caller's FolderSync, set up before, makes
// the file durable. Above a scale of 1 the label is drawn from the shapes at that many times
// its size, texts too.
std::vector<label::Overrun> drawAndWrite(const CheckedLabel& checked, const QImage& background,
                                         platform::Canvas& canvas, const OutputRules& rules,
                                         Flush flush = Flush::Batched);

} // namespace label::batch
