#include "print_module.h"

#include "failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace platform {

PrintModule::PrintModule(QString path) : path_(std::move(path)) {}

// The printer's code lives in the module, which is never closed.
PrintModule::~PrintModule() = default;

QString PrintModule::installedPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" VELMORA_PRINT_MODULE_FROM_BINDIR));
}

Printer& PrintModule::loaded() {
    if (printer_) {
        return *printer_;
    }
    // dlopen, so that what becomes of the handle is ours to say: a library that loads but is not
    // our module is closed again at once, so the right one can take its place before the next
    // print; our module is never closed.
    const QByteArray file = QFile::encodeName(path_);
    void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    void* make = module != nullptr ? dlsym(module, makePrinterSymbol) : nullptr;
    if (make == nullptr) {
        const char* error = dlerror();
        const QString reason = QString::fromLocal8Bit(error != nullptr ? error : "?");
        if (module != nullptr) {
            dlclose(module);
        }
        throw Failure(Failure::Printer,
                      QStringLiteral("印刷機能（%1）を読み込めませんでした（%2）。Velmora Label "
                                     "Editor をインストールし直してから、もう一度「印刷」を押して"
                                     "ください。")
                          .arg(QDir::toNativeSeparators(path_), reason));
    }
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

} // namespace platform
