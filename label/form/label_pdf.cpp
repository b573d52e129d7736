/*
 * Draws one label as a one-page PDF in memory and has the platform's file saver put it on disk.
 * The page request is checked before the writer sees it, the writer streams into a buffer, and
 * each problem found here leaves as a platform::Failure.
 */
#include "label/form/label_pdf.h"

#include "label/sheet/sheet_request.h"
#include "label/sheet/sheet_writer.h"
#include "label/sheet/stock_sheets.h"

#include "platform/base/failure.h"
#include "platform/base/saved_file.h"

#include <QBuffer>
#include <QFileInfo>

#include <optional>

namespace label {

namespace {

// Nothing the user can do about either: the program itself is at fault.
[[noreturn]] void cannotMakePdf(const QString& why) {
    throw platform::Failure(platform::Failure::InvalidArgument,
                            QStringLiteral("ラベルの PDF を作れませんでした（%1）。"
                                           "Velmora Label Editor をインストールし直してから、"
                                           "もう一度保存してください。")
                                .arg(why));
}

} // namespace

QByteArray labelPdf(const DrawnLabel& label, const QString& title) {
    const SheetRequest request = labelPages();
    if (const std::optional<QString> problem = requestProblem(request)) {
        cannotMakePdf(*problem);
    }
    // Declared before the buffer and the writer, which both work on it, so that it is destroyed
    // after them.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    SheetWriter writer(request, title, buffer);
    writer.add(label.background, label.texts);
    // The bytes are a complete PDF only once finish() has succeeded; on failure the throw keeps
    // the partial array from the caller.
    if (!writer.finish()) {
        throw platform::Failure(platform::Failure::PathAccess,
                                QStringLiteral("ラベルの PDF を作れませんでした。メモリーが"
                                               "足りない可能性があります。ほかのプログラムを"
                                               "終了してから、もう一度保存してください。"));
    }
    return pdf;
}

void saveLabelPdf(const DrawnLabel& label, const QString& path) {
    // The title drops only the last suffix: "a.b.pdf" gives "a.b".
    platform::saveFile(
        path, [&label, &path] { return labelPdf(label, QFileInfo(path).completeBaseName()); });
}

} // namespace label
