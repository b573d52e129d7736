#include "platform/print/qt_printer.h"

#include "platform/base/failure.h"
#include "platform/draw/twips.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <memory>

namespace platform {

namespace {

QString retry() {
    return QStringLiteral("もう一度「印刷」を押してください。");
}

[[noreturn]] void fail(const QString& what) {
    throw Failure(Failure::Printer, what);
}

// Qt falls back to a nameless PDF file when there is no printer and to the first queue when
// none is the default; either would look like a successful print, so both are refused here.
QPrinterInfo defaultPrinter() {
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        return printer;
    }
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty()) {
        fail(QStringLiteral(
                 "使用できるプリンターが見つかりません。プリンターを追加して既定のプリンターに"
                 "設定し（印刷サービスが動いていることも確認してください）、") +
             retry());
    }
    fail(QStringLiteral("既定のプリンターが設定されていません。プリンター（%1）のいずれかを既定の"
                        "プリンターに設定してから、")
             .arg(names.join(QStringLiteral("、"))) +
         retry());
}

struct DestinationDeleter {
    void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
};
using Destination = std::unique_ptr<cups_dest_t, DestinationDeleter>;

// Qt names an instance "queue/instance"; the server knows the queue, the instance only
// contributes its saved options.
Destination findDestination(const QString& printerName) {
    const qsizetype slash = printerName.indexOf(QLatin1Char('/'));
    const QByteArray queue = printerName.left(slash).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : printerName.mid(slash + 1).toLocal8Bit();
    Destination destination(cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData()));
    if (!destination) {
        fail(QStringLiteral(
                 "プリンター「%1」が見つかりません（%2）。プリンターの設定を確認してから、")
                 .arg(printerName, QString::fromLocal8Bit(cupsLastErrorString())) +
             retry());
    }
    return destination;
}

// The job goes to the server through our own call rather than inside QPainter::end(), which
// reports success even when the server refuses the job; the job id is the server's answer.
void submit(const QString& printerName, const QString& pdfPath) {
    const Destination destination = findDestination(printerName);
    const QByteArray path = QFile::encodeName(pdfPath);
    const QByteArray title = QCoreApplication::applicationName().toUtf8();
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, destination->name, path.constData(), title.constData(),
                       destination->num_options, destination->options);
    if (job <= 0) {
        fail(QStringLiteral("プリンター「%1」が印刷ジョブを受け付けませんでした（%2）。"
                            "プリンターが印刷を受け付ける状態か確認してから、")
                 .arg(printerName, QString::fromLocal8Bit(cupsLastErrorString())) +
             retry());
    }
}

} // namespace

// The page is rendered as the printer's own page (its paper, printable area and resolution)
// into a private PDF file that is submitted whole when the document ends.
struct QtPrinter::Document {
    explicit Document(const QPrinterInfo& printer) : printerName(printer.printerName()) {
        if (!file.open()) {
            fail(QStringLiteral(
                     "印刷用の一時ファイルを作成できませんでした（%1）。一時フォルダーの空き"
                     "容量と書き込み権限を確認してから、")
                     .arg(file.errorString()) +
                 retry());
        }
        const QPrinter device(printer, QPrinter::HighResolution);
        writer.setPageLayout(device.pageLayout());
        writer.setResolution(device.resolution());
        writer.setCreator(QCoreApplication::applicationName());
        if (!painter.begin(&writer)) {
            fail(QStringLiteral(
                     "プリンター「%1」への印刷を開始できませんでした。プリンターの状態を確認"
                     "してから、")
                     .arg(printerName) +
                 retry());
        }
        // Otherwise the PDF holds the picture as JPEG, which smears white text on a coloured
        // bar; the printer is to get the label's own pixels.
        painter.setRenderHint(QPainter::LosslessImageRendering);
    }

    QString printerName;
    QTemporaryFile file;
    QPdfWriter writer{&file};
    QPainter painter;
};

QtPrinter::QtPrinter() = default;
QtPrinter::~QtPrinter() = default;

void QtPrinter::paintPicture(const QImage& picture, float xTwips, float yTwips) {
    if (!document_) {
        document_ = std::make_unique<Document>(defaultPrinter());
    }
    QPainter& painter = document_->painter;
    // Natural size means the picture's 96 dpi on paper, whatever the device resolution.
    const double perPixel = painter.device()->logicalDpiX() / twips::designDpi;
    const double perPixelY = painter.device()->logicalDpiY() / twips::designDpi;
    const QRectF target(twips::toPixels(xTwips) * perPixel, twips::toPixels(yTwips) * perPixelY,
                        picture.width() * perPixel, picture.height() * perPixelY);
    painter.drawImage(target, picture);
}

void QtPrinter::endDoc() {
    if (!document_) {
        return;
    }
    // Whatever happens below, the next click starts a fresh document.
    const std::unique_ptr<Document> document = std::move(document_);
    if (!document->painter.end() || !document->file.flush()) {
        fail(QStringLiteral("印刷データを一時ファイルに書き込めませんでした（%1）。一時フォルダーの"
                            "空き容量を確認してから、")
                 .arg(document->file.errorString()) +
             retry());
    }
    submit(document->printerName, document->file.fileName());
}

} // namespace platform
