#include "label_order.h"

#include "output_file.h"

#include <canvas.h>
#include <failure.h>
#include <label_renderer.h>
#include <pictures.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace cli {

namespace {

// Blank text selects background 0, so an empty CSV cell is no error. Surrounding spaces are
// ignored: " 1 " gives 1, while "-1", "1x" and the number backgroundCount itself give nullopt.
std::optional<int> backgroundIndex(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int index = trimmed.toInt(&ok);
    // toInt returns 0 when it fails, so without the test of ok a word such as "blue" would
    // silently select background 0.
    if (!ok || index < 0 || index >= label::backgroundCount) {
        return std::nullopt;
    }
    return index;
}

std::variant<Format, QString> formatOf(const QString& path, const std::optional<Format>& forced) {
    if (forced) {
        return *forced;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png") {
        return Format::Png;
    }
    // The editor writes bitmaps under any name, with or without an extension.
    if (suffix == u"bmp" || suffix.isEmpty()) {
        return Format::Bmp;
    }
    return QStringLiteral("拡張子「.%1」の形式では保存できません。"
                          "名前を .bmp か .png にするか、--format bmp|png を付けてください。")
        .arg(suffix);
}

// The editor's own encoder for bitmaps, so the file is the one 出力 would have written.
QByteArray encoded(const QImage& image, Format format) {
    return format == Format::Bmp ? platform::bitmapBytes(image)
                                 : platform::pictureBytes(image, "PNG");
}

// A name the system would cut short or change on its way to the file system would write some
// other file than the one asked for.
std::optional<QString> unusableName(const QString& name) {
    if (name.contains(QChar(0))) {
        return QCoreApplication::translate(
                   "cli",
                   "The output name \"%1\" holds a NUL character, which no file name can hold; "
                   "remove it.")
            .arg(name);
    }
    if (QFile::decodeName(QFile::encodeName(name)) != name) {
        return QCoreApplication::translate(
                   "cli", "The output name \"%1\" holds characters the system's character set "
                          "cannot write; rename it.")
            .arg(name);
    }
    return std::nullopt;
}

} // namespace

QString itemKey(label::TextItem item) {
    switch (item) {
    case label::TextItem::Number:
        return QStringLiteral("number");
    case label::TextItem::Line1:
        return QStringLiteral("line1");
    case label::TextItem::Line2:
        return QStringLiteral("line2");
    case label::TextItem::Line3:
        return QStringLiteral("line3");
    }
    return {};
}

std::variant<CheckedLabel, QString> check(const LabelOrder& order, const OutputRules& rules) {
    const std::optional<int> background = backgroundIndex(order.background);
    if (!background) {
        return QStringLiteral("背景「%1」はありません。0 から %2 の番号にしてください。")
            .arg(order.background)
            .arg(label::backgroundCount - 1);
    }
    for (const label::TextItemLayout& layout : label::textItems) {
        // Counted as the editor's text box counts, in UTF-16 units, so the same text fits both.
        const qsizetype length = label::textOf(order.texts, layout.item).size();
        if (length > layout.maxLength) {
            return QStringLiteral("%1 が %2 文字あります。%3 文字までにしてください"
                                  "（切り詰めずに、このラベルは作りませんでした）。")
                .arg(itemKey(layout.item))
                .arg(length)
                .arg(layout.maxLength);
        }
    }
    if (order.output.isEmpty()) {
        return QStringLiteral("output が空です。保存するファイルの名前を書いてください。");
    }
    if (const std::optional<QString> problem = unusableName(order.output)) {
        return *problem;
    }
    const QString path = QDir::cleanPath(rules.base.absoluteFilePath(order.output));
    const std::variant<Format, QString> format = formatOf(path, rules.format);
    if (const auto* problem = std::get_if<QString>(&format)) {
        return *problem;
    }
    if (!rules.replace && QFileInfo::exists(path)) {
        return alreadyThere(path);
    }
    return CheckedLabel{*background, order.texts, path, std::get<Format>(format)};
}

// In the canvas's own pixel format, so that a redraw copies the background instead of
// converting it again; the pixels are the same either way.
QImage canvasBackground(int index) {
    return label::backgroundPicture(index).convertToFormat(QImage::Format_RGB32);
}

// Converts every background once, stored under the same index that checkDrawing returns, so later
// labels need no conversion of their own.
Backgrounds::Backgrounds() {
    for (int i = 0; i < label::backgroundCount; ++i) {
        pictures_.at(static_cast<std::size_t>(i)) = canvasBackground(i);
    }
}

void make(const CheckedLabel& checked, const QImage& background, platform::Canvas& canvas,
          bool replace) {
    label::drawLabel(canvas, background, checked.texts);
    const QByteArray bytes = encoded(canvas.image(), checked.format);
    if (bytes.isEmpty()) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QStringLiteral(
                "ファイル「%1」に保存できませんでした。\n理由: 画像を変換できませんでした。")
                .arg(checked.path));
    }
    writeAtomically(bytes, checked.path, replace);
}

} // namespace cli
