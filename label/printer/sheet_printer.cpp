/*
 * Turns one picture into a one-page PDF held in memory and sends it to the print server's default
 * queue. paintPicture looks up the queue, builds the Document and adds the picture; nothing
 * reaches the server as a job until endDoc finishes the PDF and writes it out. Both methods share
 * document_, which is set between the two calls and null otherwise, so endDoc without a picture
 * does nothing. Problems that don't stop the print collect in notices_ until takeNotice fetches
 * them.
 */
#include "label/printer/sheet_printer.h"

#include "label/jobs/job_title.h"
#include "label/printer/print_module.h"
#include "label/sheet/sheet_request.h"
#include "label/sheet/sheet_writer.h"
#include "platform/draw/twips.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QWindow>

#include <utility>

namespace label {

namespace {

using platform::print::JobError;
using platform::print::Queue;

// The job is named as the user knows the document: the window it was printed from.
QString documentName() {
    if (const QWindow* focused = QGuiApplication::focusWindow();
        focused != nullptr && !focused->title().isEmpty()) {
        return focused->title();
    }
    // Without a titled focus window, the first visible, titled window that has no transient parent
    // gives the name, which passes over dialogs opened on behalf of another window.
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->transientParent() == nullptr &&
            !window->title().isEmpty()) {
            return window->title();
        }
    }
    return QCoreApplication::applicationName();
}

constexpr double mmPerPixel = 25.4 / platform::twips::designDpi;

QSizeF naturalSizeMm(const QImage& picture) {
    return QSizeF(picture.width() * mmPerPixel, picture.height() * mmPerPixel);
}

// Compares with the area inside the margins, not the whole sheet; an exact match counts as
// fitting.
bool fits(const Queue& queue, const QImage& picture) {
    const QSizeF printable = queue.pageLayout.paintRect(QPageLayout::Millimeter).size();
    const QSizeF needed = naturalSizeMm(picture);
    return printable.width() >= needed.width() && printable.height() >= needed.height();
}

} // namespace

// One page of one picture on the default queue's own paper, held until the document ends, then
// streamed into a job that asks for that paper unscaled.
struct SheetPrinter::Document {
    // The writer's arguments read the member queue because `on` has already been moved from. atMm
    // counts from the printable corner: with margins of 5 mm, an atMm of (0, 0) puts the picture
    // at (5, 5) on the full page.
    Document(Queue on, const QImage& picture, QPointF atMm)
        : queue(std::move(on)),
          writer(onePlaceAPage(
                     queue.pageLayout.fullRect(QPageLayout::Millimeter).size(),
                     QRectF(queue.pageLayout.paintRect(QPageLayout::Millimeter).topLeft() + atMm,
                            naturalSizeMm(picture))),
                 title, buffer) {}

    // Members are initialised in this order, and the writer uses queue, title and buffer, so it
    // must stay last. It is also destroyed first, while its buffer still exists.
    Queue queue;
    QString title = documentName();
    QByteArray pdf;
    QBuffer buffer{&pdf};
    bool open = buffer.open(QIODevice::WriteOnly); // before the writer takes it
    SheetWriter writer;
};

SheetPrinter::SheetPrinter(QString modulePath) : modulePath_(std::move(modulePath)) {}

// Defined here because unique_ptr needs the complete Document to delete it, and the header only
// declares that type.
SheetPrinter::~SheetPrinter() = default;

platform::print::PrintJobs& SheetPrinter::jobs() {
    if (!jobs_) {
        jobs_ = loadPrintJobs(modulePath_);
    }
    return *jobs_;
}

void SheetPrinter::paintPicture(const QImage& picture, float xTwips, float yTwips) {
    if (document_) {
        // Only one picture a page is printed; a second one would go to a page of its own.
        return;
    }
    const QPointF atMm(platform::twips::toPixels(xTwips) * mmPerPixel,
                       platform::twips::toPixels(yTwips) * mmPerPixel);
    try {
        document_ = std::make_unique<Document>(jobs().queue(QString()), picture, atMm);
    } catch (const JobError& error) {
        // failPrinting must not return: document_ is still null here and the next statement uses
        // it.
        failPrinting(describeJobError(error));
    }
    document_->writer.add(picture);
    if (!fits(document_->queue, picture)) {
        // Both values go into one arg call, so a "%2" inside the queue's name is not taken for a
        // placeholder.
        notices_ << QStringLiteral(
                        "プリンター「%1」の用紙（%2）はラベルより小さいため、ラベルの一部"
                        "が印刷されません。")
                        .arg(document_->queue.name, document_->queue.defaultMedia);
    }
}

void SheetPrinter::endDoc() {
    if (!document_) {
        return;
    }
    // Whatever happens below, the next click starts a fresh document.
    const std::unique_ptr<Document> document = std::move(document_);
    // Has to come before pdf is read below, as the data is complete only once the writer has
    // finished.
    if (!document->writer.finish()) {
        failPrinting(
            QStringLiteral("印刷データを作成できませんでした。空きメモリーを確認してから、") +
            printAgain());
    }
    const Queue& queue = document->queue;
    platform::print::JobRequest request{label::jobs::fittedJobTitle(document->title),
                                        {{"print-scaling", "none"}}};
    if (!queue.pageMedia.isEmpty()) {
        request.options.emplace_back("media", queue.pageMedia);
    }
    try {
        const std::unique_ptr<platform::print::Job> job = jobs().create(queue, request);
        job->write(document->pdf.constData(), document->pdf.size());
        job->finish();
    } catch (const JobError& error) {
        failPrinting(describeJobError(error));
    }
    if (const QString held = heldJobNotice(queue); !held.isEmpty()) {
        notices_ << held;
    }
}

QString SheetPrinter::takeNotice() {
    // Empties the list as it reads it, so a notice is told once; with none waiting the result is
    // an empty string.
    return std::exchange(notices_, {}).join(u'\n');
}

} // namespace label
