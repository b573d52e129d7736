/*
 * Turns drawn pictures into a one-page PDF in memory and sends it to the default print queue. The
 * first picture looks up the queue and opens the document; later ones go onto the same page until
 * endDoc() closes the PDF, sets its page boxes and streams it into a new job. Until then no job is
 * created. A JobError becomes a Failure with Japanese text, while remarks on a document that does
 * print collect in notices_ until takeNotice() hands them over.
 */
#include "platform/print/qt_printer.h"

#include "platform/base/failure.h"
#include "platform/draw/pdf_page_box.h"
#include "platform/draw/twips.h"
#include "platform/print/cups_jobs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWindow>

#include <memory>
#include <utility>

namespace platform {

namespace {

using print::JobError;
using print::Queue;

// Device pixels of the page: the printable corner falls on whole ones.
constexpr int resolution = 1200;

// Ends each message; the texts before it stop at a comma or a full stop, so the joined string
// still reads as whole sentences.
QString retry() {
    return QStringLiteral("もう一度「印刷」を押してください。");
}

QString inBrackets(const QString& detail) {
    return detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(detail);
}

QString describe(const JobError& error) {
    switch (error.kind) {
    case JobError::Kind::NoPrinter:
    case JobError::Kind::Unreachable:
        return QStringLiteral(
                   "使用できるプリンターが見つかりません。プリンターを追加して既定のプリンターに"
                   "設定し（印刷サービスが動いていることも確認してください）、") +
               retry();
    case JobError::Kind::NoDefault:
        // Here the detail is a list of queue names: "A, B" becomes "A、B". It is copied first
        // because replace() changes the string in place and error is const.
        return QStringLiteral("既定のプリンターが設定されていません。プリンター（%1）のいずれかを"
                              "既定のプリンターに設定してから、")
                   .arg(QString(error.detail).replace(QStringLiteral(", "), QStringLiteral("、"))) +
               retry();
    case JobError::Kind::UnknownQueue:
        // Both values go into one arg() call, which fills the placeholders in a single pass, so a
        // "%2" inside a queue name is not replaced in turn.
        return QStringLiteral(
                   "プリンター「%1」が見つかりません%2。プリンターの設定を確認してから、")
                   .arg(error.queue, inBrackets(error.detail)) +
               retry();
    case JobError::Kind::NotAccepting:
    case JobError::Kind::Refused:
        return QStringLiteral("プリンター「%1」が印刷ジョブを受け付けませんでした%2。"
                              "プリンターが印刷を受け付ける状態か確認してから、")
                   .arg(error.queue, inBrackets(error.detail)) +
               retry();
    case JobError::Kind::Lost:
    case JobError::Kind::Interrupted:
        break;
    }
    return QStringLiteral("プリンター「%1」への送信が途中で途切れたため、印刷ジョブを取り消しました"
                          "%2。")
               .arg(error.queue, inBrackets(error.detail)) +
           retry();
}

[[noreturn]] void fail(const QString& what) {
    throw Failure(Failure::Printer, what);
}

// The job is named as the user knows the document: the window it was printed from.
QString documentName() {
    if (const QWindow* focused = QGuiApplication::focusWindow();
        focused != nullptr && !focused->title().isEmpty()) {
        return focused->title();
    }
    // With no titled window in focus, the first visible titled window without a transient parent
    // is taken, so a dialog opened over another window does not name the job.
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->transientParent() == nullptr &&
            !window->title().isEmpty()) {
            return window->title();
        }
    }
    return QCoreApplication::applicationName();
}

bool labelFits(const Queue& queue, const QImage& picture) {
    const QRectF printable = queue.pageLayout.paintRect(QPageLayout::Point);
    // A point is 1/72 inch, so at 96 dpi a pixel is 0.75 points: a 400 by 200 picture needs 300 by
    // 150 points of printable area.
    constexpr double pointsPerPixel = 72.0 / twips::designDpi;
    return printable.width() >= picture.width() * pointsPerPixel &&
           printable.height() >= picture.height() * pointsPerPixel;
}

} // namespace

// The page is the default queue's own paper with its printable area, drawn into a PDF held
// until the document ends (one page of one picture), then streamed into a job that asks for
// that paper unscaled.
struct QtPrinter::Document {
    explicit Document(print::PrintJobs& jobs) : queue(jobs.queue(QString())) {
        buffer.open(QIODevice::WriteOnly);
        writer.setPageLayout(queue.pageLayout);
        writer.setResolution(resolution);
        writer.setCreator(QCoreApplication::applicationName());
        writer.setTitle(title);
        if (!painter.begin(&writer)) {
            fail(QStringLiteral(
                     "プリンター「%1」への印刷を開始できませんでした。プリンターの状態を確認"
                     "してから、")
                     .arg(queue.name) +
                 retry());
        }
        // Otherwise the PDF holds the picture as JPEG, which smears white text on a coloured
        // bar; the printer is to get the label's own pixels.
        painter.setRenderHint(QPainter::LosslessImageRendering);
    }

    // Order matters: title is set before the constructor body reads it, and pdf, buffer and writer
    // are built before what uses them. Destruction runs backwards, so the painter goes while its
    // writer still exists.
    Queue queue;
    QString title = documentName();
    QByteArray pdf;
    QBuffer buffer{&pdf};
    QPdfWriter writer{&buffer};
    QPainter painter;
    bool cutOff = false; // a picture runs past the printable area
};

QtPrinter::QtPrinter() = default;
QtPrinter::~QtPrinter() = default;

void QtPrinter::paintPicture(const QImage& picture, float xTwips, float yTwips) {
    if (!document_) {
        if (!jobs_) {
            jobs_ = print::makeCupsJobs();
        }
        try {
            // If the constructor throws, document_ stays null and the next picture asks for the
            // queue anew; jobs_ is kept.
            document_ = std::make_unique<Document>(*jobs_);
        } catch (const JobError& error) {
            fail(describe(error));
        }
    }
    QPainter& painter = document_->painter;
    // Natural size means the picture's 96 dpi on paper, whatever the device resolution.
    const double perPixel = painter.device()->logicalDpiX() / twips::designDpi;
    const double perPixelY = painter.device()->logicalDpiY() / twips::designDpi;
    const QRectF target(twips::toPixels(xTwips) * perPixel, twips::toPixels(yTwips) * perPixelY,
                        picture.width() * perPixel, picture.height() * perPixelY);
    painter.drawImage(target, picture);
    if (!document_->cutOff && !labelFits(document_->queue, picture)) {
        document_->cutOff = true;
        notices_ << QStringLiteral(
                        "プリンター「%1」の用紙（%2）はラベルより小さいため、ラベルの一部"
                        "が印刷されません。")
                        .arg(document_->queue.name, document_->queue.defaultMedia);
    }
}

void QtPrinter::endDoc() {
    if (!document_) {
        return;
    }
    // Whatever happens below, the next click starts a fresh document.
    const std::unique_ptr<Document> document = std::move(document_);
    // Ending the painter completes the PDF, so its bytes can be adjusted and sent only after this.
    if (!document->painter.end()) {
        fail(QStringLiteral("印刷データを作成できませんでした。空きメモリーを確認してから、") +
             retry());
    }
    const Queue& queue = document->queue;
    // There are 72 points to 25.4 mm: a sheet 210 mm wide comes to about 595.28 points.
    constexpr double pointsPerMm = 72 / 25.4;
    exactPageBoxes(document->pdf,
                   queue.pageLayout.pageSize().size(QPageSize::Millimeter) * pointsPerMm);
    print::JobRequest request{document->title, {{"print-scaling", "none"}}};
    if (!queue.pageMedia.isEmpty()) {
        request.options.emplace_back("media", queue.pageMedia);
    }
    try {
        // Declared inside the try, so an error in write() destroys the job, and thereby cancels
        // it, before the handler reports the failure.
        const std::unique_ptr<print::Job> job = jobs_->create(queue, request);
        job->write(document->pdf.constData(), document->pdf.size());
        job->finish();
    } catch (const JobError& error) {
        fail(describe(error));
    }
    // The state is the one read when the document was opened.
    if (queue.state == Queue::State::Stopped) {
        notices_ << QStringLiteral("プリンター「%1」は停止しています%2。印刷ジョブはプリンターが"
                                   "再開されるまで待機します。")
                        .arg(queue.name, inBrackets(queue.reasons));
    }
}

QString QtPrinter::takeNotice() {
    // The exchange empties the list as it is read, so a second call returns an empty string until
    // something new is noted.
    return std::exchange(notices_, {}).join(u'\n');
}

} // namespace platform
