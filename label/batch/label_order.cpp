/*
 * Checks one label's values and destination, then draws, encodes and writes it. checkDrawing
 * settles the background and the text lengths, checkValues adds the path and format, and
 * checkDestination applies the folder and overwrite rules; checkOrder runs them all. The resulting
 * CheckedLabel is what drawAndWrite expects, as it does not repeat those checks. A refused order
 * comes back as a message in the return value, while a label that fails during drawing or writing
 * throws platform::Failure.
 */
#include "label/batch/label_order.h"

#include "label/batch/output_file.h"
#include "label/batch/output_folders.h"
#include "label/batch/output_path.h"
#include "label/batch/overrun_messages.h"

#include "label/render/label_renderer.h"
#include "label/render/vector_label.h"
#include "platform/base/failure.h"
#include "platform/draw/canvas.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace label::batch {

label::LabelTexts textsLeftOut(bool editorTexts) {
    return editorTexts ? label::startupTexts() : label::LabelTexts{};
}

namespace {

// Blank text means background 0, " 3 " is read as 3 if there is such a background, and "-1", "2.5"
// or a number too large for an int give nothing. Valid indexes run from 0 to backgroundCount - 1.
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
    // A forced format wins without a look at the extension, so "label.txt" can be written as PNG.
    if (forced) {
        return *forced;
    }
    // The suffix is what follows the last dot, in lower case: "room.v2.PNG" gives "png". A name
    // without a dot gives an empty suffix.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (const std::optional<Format> format = formatOfExtension(suffix)) {
        return *format;
    }
    return QCoreApplication::translate("LabelOrder",
                                       "cannot save in the format of the extension '.%1'; name "
                                       "the file .bmp or .png, or give --format bmp|png")
        .arg(suffix);
}

// A name the system would cut short or change on its way to the file system would write some
// other file than the one asked for.
std::optional<QString> unusableName(const QString& name) {
    // System calls end a name at the first NUL, so "a", NUL, "b.png" would write a file called
    // "a".
    if (name.contains(QChar(0))) {
        return QCoreApplication::translate(
                   "LabelOrder",
                   "the output name '%1' holds a NUL character, which no file name can "
                   "hold; remove it")
            .arg(name);
    }
    // Encodes the name for the file system and back; any difference means the file on disk would
    // carry another name.
    if (QFile::decodeName(QFile::encodeName(name)) != name) {
        return QCoreApplication::translate("LabelOrder",
                                           "the output name '%1' holds characters the system's "
                                           "character set cannot write; rename it")
            .arg(name);
    }
    return std::nullopt;
}

// Below the base folder, every step from its descriptor: a link in the way is followed only
// while it stays inside.
void writeBeneath(const QByteArray& bytes, const QString& path, const OutputRules& rules,
                  Flush flush) {
    const QString base = QDir::cleanPath(rules.base.absolutePath());
    // The base is opened before this call and only used here; without its descriptor there is
    // nothing to start from, and falling back to the path would lose the rule about links.
    if (!rules.baseFolder) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QCoreApplication::translate("LabelOrder", "could not open the output folder '%1'")
                .arg(base));
    }
    const QFileInfo file(path);
    // With the base /out, the path /out/a/b.png gives "a" and /out/b.png gives ".". Only the
    // folder is made relative; the file's own name is passed on separately.
    const QString relative = QDir(base).relativeFilePath(file.path());
    if (relative.isEmpty() || relative == u".") {
        // Most labels go straight into the output folder, which is open already.
        writeAtomically(bytes, rules.baseFolder->fd(), file.fileName(), path, rules.replace, flush);
        return;
    }
    // This variable owns the opened folder and closes it when it goes out of scope, so it has to
    // outlive the write that uses its descriptor.
    std::variant<std::unique_ptr<FolderHandle>, QString> folder =
        openFolderBeneath(*rules.baseFolder, base, relative);
    if (const auto* problem = std::get_if<QString>(&folder)) {
        throw platform::Failure(platform::Failure::PathAccess, *problem);
    }
    writeAtomically(bytes, std::get<std::unique_ptr<FolderHandle>>(folder)->fd(), file.fileName(),
                    path, rules.replace, flush);
}

} // namespace

// Returns the index of the background, or the first problem found: the background is looked at
// before the texts, and the texts in the order of the table. It needs no output name, so it also
// serves labels that get no file of their own.
std::variant<int, QString> checkDrawing(const LabelOrder& order) {
    const std::optional<int> background = backgroundIndex(order.background);
    if (!background) {
        return QCoreApplication::translate("LabelOrder",
                                           "background '%1' does not exist; use a number from 0 "
                                           "to %2")
            .arg(order.background)
            .arg(label::backgroundCount - 1);
    }
    for (const label::TextItemLayout& layout : label::textItems) {
        // Counted as the editor's text box counts, in UTF-16 units, so the same text fits both.
        const QString& text = label::textOf(order.texts, layout.item);
        const qsizetype length = text.size();
        if (length > layout.maxLength) {
            // A character beyond the basic set takes two UTF-16 units but one UCS-4 value, so the
            // difference counts such characters. "A" and an emoji are 3 units and 2 values, which
            // gives 1.
            const qsizetype doubles = length - static_cast<qsizetype>(text.toUcs4().size());
            if (doubles > 0) {
                // arg() fills the lowest number still open and not the leftmost place, so the
                // values are given in the order %1 to %4 although %4 stands before %3 in the text.
                return QCoreApplication::translate(
                           "LabelOrder",
                           "%1 has %2 characters as the editor's box counts them: an "
                           "emoji and other characters beyond the basic set count as "
                           "two, and it has %4 of them; make it %3 at most (it was not "
                           "cut, and this label was not made)")
                    .arg(itemKey(layout.item))
                    .arg(length)
                    .arg(layout.maxLength)
                    .arg(doubles);
            }
            return QCoreApplication::translate("LabelOrder",
                                               "%1 has %2 characters; make it %3 at most (it "
                                               "was not cut, and this label was not made)")
                .arg(itemKey(layout.item))
                .arg(length)
                .arg(layout.maxLength);
        }
    }
    return *background;
}

std::variant<CheckedLabel, QString> checkValues(const LabelOrder& order, const OutputRules& rules) {
    const std::variant<int, QString> drawable = checkDrawing(order);
    if (const auto* problem = std::get_if<QString>(&drawable)) {
        return *problem;
    }
    const int background = std::get<int>(drawable);
    // An empty name has to stop here: made absolute, it would turn into the base folder itself.
    if (order.output.isEmpty()) {
        return QCoreApplication::translate("LabelOrder",
                                           "output is empty; give the name of the file to write");
    }
    // "-" is standard output only on the command line; in a file it is a file's name.
    if (order.line == 0 && order.output == u"-") {
        // There is no path and so no extension to tell the format, which is why BMP stands in when
        // none was forced.
        return CheckedLabel{background, order.texts, QString(), rules.format.value_or(Format::Bmp),
                            true};
    }
    // Tested on the name as given, before it becomes part of a path.
    if (const std::optional<QString> problem = unusableName(order.output)) {
        return *problem;
    }
    // Cleaning the path would drop the slash and write a file under the folder's name.
    if (order.output.endsWith(u'/')) {
        return QCoreApplication::translate("LabelOrder",
                                           "the output name '%1' ends in '/', so it names a "
                                           "folder; give the name of the file to write")
            .arg(order.output);
    }
    // An absolute name stays as it is and any other starts at the base. Cleaning resolves ".." in
    // the text alone: with the base /out, "a/../../x.png" becomes /x.png, which checkDestination
    // can then recognise as outside. Links are not looked at here; that happens when the folder is
    // opened for writing.
    const QString path = QDir::cleanPath(rules.base.absoluteFilePath(order.output));
    const std::variant<Format, QString> format = formatOf(path, rules.format);
    if (const auto* problem = std::get_if<QString>(&format)) {
        return *problem;
    }
    return CheckedLabel{background, order.texts, path, std::get<Format>(format), false};
}

// Standard output has no path, so neither rule applies to it.
std::optional<QString> checkDestination(const CheckedLabel& label, const OutputRules& rules) {
    if (label.standardOutput) {
        return std::nullopt;
    }
    if (rules.confined) {
        const QString base = QDir::cleanPath(rules.base.absolutePath());
        // Both sides are absolute and cleaned in the same way, which a comparison by text depends
        // on.
        if (!isBelow(label.path, base)) {
            return QCoreApplication::translate("LabelOrder",
                                               "'%1' lies outside the output folder '%2'; give "
                                               "--allow-outside to write there")
                .arg(label.path, base);
        }
    }
    // Spares drawing a label that could not be written anyway. A file may still appear before the
    // write, so drawAndWrite passes the same rule on to writeAtomically.
    if (!rules.replace && QFileInfo::exists(label.path)) {
        return alreadyThere(label.path);
    }
    return std::nullopt;
}

std::variant<CheckedLabel, QString> checkOrder(const LabelOrder& order, const OutputRules& rules) {
    // The values come first because the destination check needs the finished path.
    std::variant<CheckedLabel, QString> checked = checkValues(order, rules);
    if (const auto* label = std::get_if<CheckedLabel>(&checked)) {
        if (std::optional<QString> problem = checkDestination(*label, rules)) {
            return *std::move(problem);
        }
    }
    return checked;
}

// In the canvas's own pixel format, so that a redraw copies the background instead of
// converting it again; the pixels are the same either way.
QImage canvasBackground(int index) {
    return label::backgroundPicture(index).convertToFormat(QImage::Format_RGB32);
}

Backgrounds::Backgrounds() {
    // Each picture is stored under its background's number, the index checkDrawing returns. at()
    // throws if the array were ever shorter than backgroundCount.
    for (int i = 0; i < label::backgroundCount; ++i) {
        pictures_.at(static_cast<std::size_t>(i)) = canvasBackground(i);
    }
}

// `background` has to be the picture of checked.background: the natural size draws the picture
// passed in, while larger scales go by the index. The canvas is drawn over for each label, so two
// threads must not share one. The overruns are returned for the caller to report, and without
// strict they do not stop the label.
std::vector<label::Overrun> drawAndWrite(const CheckedLabel& checked, const QImage& background,
                                         platform::Canvas& canvas, const OutputRules& rules,
                                         Flush flush) {
    // Drawn at the natural size in any case: that is where texts are measured against their
    // rooms, and at a larger scale they run off alike.
    label::drawLabel(canvas, background, checked.texts);
    std::vector<label::Overrun> overruns = label::overruns(canvas, checked.texts);
    // Comes before encoding and before any folder is made, so a label refused by --strict leaves
    // nothing behind.
    if (rules.strict && !overruns.empty()) {
        throw platform::Failure(platform::Failure::InvalidArgument,
                                QCoreApplication::translate(
                                    "LabelOrder", "%1 (with --strict this label was not written)")
                                    .arg(describeOverruns(overruns).join(QStringLiteral("; "))));
    }
    // Above the natural size the label is drawn from the shapes, texts at that many times
    // their size.
    const QByteArray bytes =
        rules.scale == 1
            ? encoded(canvas.image(), checked.format)
            : encoded(label::renderedLabel(checked.background, checked.texts, rules.scale),
                      checked.format);
    // Used in the message only, since checked.path is empty for standard output.
    const QString name = checked.standardOutput
                             ? QCoreApplication::translate("LabelOrder", "standard output")
                             : checked.path;
    // Stops before the write, so an encoding that failed cannot put an empty file in place of an
    // existing one.
    if (bytes.isEmpty()) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QCoreApplication::translate("LabelOrder",
                                        "could not save '%1': the image could not be encoded")
                .arg(name));
    }
    if (checked.standardOutput) {
        writeToStandardOutput(bytes);
        return overruns;
    }
    const QString folder = QFileInfo(checked.path).path();
    // The confined way goes through the base folder's descriptor and makes missing folders itself,
    // so makeParents has no say in it.
    if (rules.confined) {
        writeBeneath(bytes, checked.path, rules, flush);
        return overruns;
    }
    // Outside the confined way, folders are made only on request; otherwise prepareOwnFolder
    // decides whether the folder will do. Either way a problem throws before anything is written.
    if (rules.makeParents) {
        if (const int error = makeFolders(folder); error != 0) {
            throw platform::Failure(
                platform::Failure::PathAccess,
                QCoreApplication::translate("LabelOrder",
                                            "could not create the folder '%1' (%2); check the "
                                            "names and the permissions above it")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(error))));
        }
    } else if (const std::optional<QString> problem = prepareOwnFolder(folder, false)) {
        throw platform::Failure(platform::Failure::PathAccess, *problem);
    }
    writeAtomically(bytes, checked.path, rules.replace, flush);
    return overruns;
}

} // namespace label::batch
