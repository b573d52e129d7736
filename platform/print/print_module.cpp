/*
 * Puts off loading the printing code until the first picture is drawn, then forwards each call to
 * the printer that the module's entry point made. Calls that come before any picture leave the
 * module unloaded and answer as if there were nothing to print.
 */
#include "platform/print/print_module.h"

#include "platform/base/failure.h"
#include "platform/print/module_loader.h"

#include <QDir>

namespace platform {

PrintModule::PrintModule(QString path) : path_(std::move(path)) {}

// The printer's code lives in the module, which is never closed.
PrintModule::~PrintModule() = default;

QString PrintModule::installedPath() {
    return installedPrintModulePath();
}

Printer& PrintModule::loaded() {
    if (printer_) {
        return *printer_;
    }
    QString reason;
    void* make = printModuleEntry(path_, makePrinterSymbol, reason);
    if (make == nullptr) {
        throw Failure(Failure::Printer,
                      QStringLiteral("印刷機能（%1）を読み込めませんでした（%2）。Velmora Label "
                                     "Editor をインストールし直してから、もう一度「印刷」を押して"
                                     "ください。")
                          .arg(QDir::toNativeSeparators(path_), reason));
    }
    // The entry point comes back as an untyped pointer, so this cast relies on makePrinterSymbol
    // and MakePrinter standing for the same signature.
    printer_.reset(reinterpret_cast<MakePrinter>(make)());
    return *printer_;
}

void PrintModule::paintPicture(const QImage& picture, float xTwips, float yTwips) {
    loaded().paintPicture(picture, xTwips, yTwips);
}

void PrintModule::endDoc() {
    // Nothing drawn means nothing loaded and nothing to send.
    if (printer_) {
        printer_->endDoc();
    }
}

QString PrintModule::takeNotice() {
    return printer_ ? printer_->takeNotice() : QString();
}

} // namespace platform
