#include "platform/window/runtime.h"

#include "platform/base/failure.h"
#include "platform/draw/fonts.h"
#include "platform/print/printer.h"
#include "platform/window/picturebox.h"

#include "platform/registry/default_registry.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>

namespace platform {

namespace {

void useJapaneseInterface(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // If the file does not load, the toolkit's own texts stay untranslated and start-up goes
        // on; the application owns the translator either way.
        QApplication::installTranslator(translator);
    }
    QFont uiFont;
    uiFont.setFamilies(fonts::japaneseGothic());
    uiFont.setPointSize(9);
    QApplication::setFont(uiFont);
}

QString describe(const std::exception_ptr& failure) {
    try {
        // Rethrowing gives access to the exception's type, so the pointer must not be null.
        // Failure is tried first so that its description is preferred to what().
        std::rethrow_exception(failure);
    } catch (const Failure& f) {
        return f.description();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("原因不明のエラーです。");
    }
}

// The printer windows print on: what the print module has to tell of a document (before its
// page is sent, or once it is) is shown to the user at once, in a message box over the window
// that printed it.
class TellingPrinter final : public Printer {
public:
    TellingPrinter(Runtime& runtime, const std::unique_ptr<Printer>& printer)
        : runtime_(runtime), printer_(printer) {}

    void paintPicture(const QImage& picture, float xTwips, float yTwips) override {
        printer_->paintPicture(picture, xTwips, yTwips);
        tell();
    }
    void endDoc() override {
        printer_->endDoc();
        tell();
    }
    QString takeNotice() override { return printer_->takeNotice(); }

private:
    void tell() {
        const QString told = takeNotice();
        if (!told.isEmpty()) {
            runtime_.messageBox().show(told, QApplication::activeWindow());
        }
    }

    Runtime& runtime_;
    const std::unique_ptr<Printer>& printer_; // the one the tests may replace
};

// Until the program hands in its printer: printing is not part of this build.
class NoPrinter final : public Printer {
public:
    void paintPicture(const QImage& /*picture*/, float /*xTwips*/, float /*yTwips*/) override {
        throw Failure(Failure::Printer,
                      QStringLiteral("この環境では印刷できません。Velmora Label Editor を"
                                     "インストールし直してから、もう一度「印刷」を押して"
                                     "ください。"));
    }
    void endDoc() override {}
};

} // namespace

Runtime::Runtime(int& argc, char** argv)
    : QApplication(argc, argv), messageBox_(std::make_unique<QtMessageBox>()),
      saveDialog_(std::make_unique<QtSaveDialog>()), printer_(std::make_unique<NoPrinter>()),
      telling_(std::make_unique<TellingPrinter>(*this, printer_)) {
    // Over a file-size limit a save then fails with EFBIG, which the editor explains, removing
    // its scratch file and keeping the texts; the signal would end the editor without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Not the display name: on X11 that would be appended to every window title.
    setApplicationName(QStringLiteral("Velmora Label Editor"));
    setQuitOnLastWindowClosed(true);
    useJapaneseInterface(*this);
    fonts::installSubstitutions();
    PictureBox::announceAsImages();
}

Runtime::~Runtime() = default;

registry::Registry& Runtime::registry() {
    if (!registry_) {
        registry_ = registry::makeDefaultRegistry();
    }
    return *registry_;
}

void Runtime::setPrinter(std::unique_ptr<Printer> printer) {
    printer_ = std::move(printer);
}

Runtime& Runtime::instance() {
    // The cast is unchecked: the application object must exist and be a Runtime.
    return *static_cast<Runtime*>(QCoreApplication::instance());
}

QString Runtime::labelFontFamily() {
    return fonts::labelFamily();
}

void Runtime::end() {
    // This asks the event loop to return 0; the caller's remaining statements still run.
    QCoreApplication::exit(0);
}

void Runtime::reportUnhandled(const std::exception_ptr& failure, QWidget* window) {
    messageBox_->showWarning(QStringLiteral("処理を完了できませんでした。\n%1\n\n"
                                            "編集中のラベルはそのまま残っています。")
                                 .arg(describe(failure)),
                             window);
}

} // namespace platform
