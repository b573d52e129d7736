#include "label_order.h"

#include <canvas.h>
#include <failure.h>
#include <label_renderer.h>
#include <pictures.h>

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

std::optional<int> backgroundIndex(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int index = trimmed.toInt(&ok);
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

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw platform::Failure(platform::Failure::PathAccess,
                            QStringLiteral("ファイル「%1」に保存できませんでした。\n理由: %2\n"
                                           "保存先のフォルダーと空き容量、書き込みの権限を"
                                           "確かめてください。")
                                .arg(path, reason));
}

QString alreadyThere(const QString& path) {
    return QStringLiteral("「%1」は既にあります。置き換えるには --force を付けてください。")
        .arg(path);
}

void writePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(path, file.errorString());
    }
    QImageWriter writer(&file, "PNG");
    if (!writer.write(image)) {
        const QString reason = writer.errorString();
        file.cancelWriting();
        fail(path, reason);
    }
    if (!file.commit()) {
        fail(path, file.errorString());
    }
}

// Replaces the file in one step, or leaves it as it was.
void writeReplacing(const QImage& image, const QString& path, Format format) {
    if (format == Format::Bmp) {
        // The editor's own writer, so the file is the one 出力 would have written.
        platform::savePicture(image, path);
    } else {
        writePng(image, path);
    }
}

// Moves the finished file to its name only if nothing has taken that name meanwhile, so
// another program's new file is never overwritten between the check and the write.
void moveIntoFreeName(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // Filesystems without the exclusive rename still refuse to link over a name.
        error = ::link(source.constData(), target.constData()) == 0 ? 0 : errno;
        ::unlink(source.constData());
    }
    if (error == 0) {
        return;
    }
    ::unlink(source.constData());
    if (error == EEXIST) {
        throw platform::Failure(platform::Failure::PathAccess, alreadyThere(to));
    }
    fail(to, QString::fromLocal8Bit(std::strerror(error)));
}

void writeKeeping(const QImage& image, const QString& path, Format format) {
    const QFileInfo info(path);
    // Beside the target, so the final move stays on one filesystem.
    const QString temporary =
        info.dir().filePath(QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(::getpid()));
    try {
        writeReplacing(image, temporary, format);
    } catch (const platform::Failure& failure) {
        QFile::remove(temporary);
        // The user knows the name they asked for, not the scratch name beside it.
        throw platform::Failure(failure.number(),
                                QString(failure.description()).replace(temporary, path));
    }
    moveIntoFreeName(temporary, path);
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

Backgrounds::Backgrounds() {
    for (int i = 0; i < label::backgroundCount; ++i) {
        // Decoded into the canvas's own pixel format once, so that a redraw copies the
        // background instead of converting it again; the pixels are the same either way.
        pictures_.at(static_cast<std::size_t>(i)) =
            label::backgroundPicture(i).convertToFormat(QImage::Format_RGB32);
    }
}

void make(const CheckedLabel& checked, const Backgrounds& backgrounds, platform::Canvas& canvas,
          bool replace) {
    label::drawLabel(canvas, backgrounds[checked.background], checked.texts);
    if (replace) {
        writeReplacing(canvas.image(), checked.path, checked.format);
    } else {
        writeKeeping(canvas.image(), checked.path, checked.format);
    }
}

} // namespace cli
