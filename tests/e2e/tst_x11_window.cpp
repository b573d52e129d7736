// The main window under a real X server with no window manager: where its client area lands,
// which control has the keyboard at start-up, and that the keyboard comes back to the window
// after a dialog or a message closes. An offscreen window has no X focus to lose.
#include "tests/support/velmora_test.h"

#include "about/frmabout.h"
#include "label/form/form1.h"
#include "label/printer/sheet_printer.h"
#include "platform/print/module_loader.h"
#include "platform/window/commondialog.h"
#include "platform/window/picturebox.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Counts what would have gone to the printer.
struct RecordingPrinter final : platform::Printer {
    explicit RecordingPrinter(int& calls) : calls_(calls) {}
    void paintPicture(const QImage&, float, float) override { ++calls_; }
    void endDoc() override { ++calls_; }
    int& calls_;
};

// Answers the save question at once with a fixed path, so no dialog opens and the test decides
// where saving goes.
struct AnswerSaveWith final : platform::SaveDialog {
    explicit AnswerSaveWith(QString path) : path_(std::move(path)) {}
    std::optional<QString> askSaveName(QWidget*, const QStringList&, const QString&) override {
        return path_;
    }
    QString path_;
};

// Presses a key in the next modal window of the given kind once it has the keyboard, as the
// user would to close it; the press happens inside the dialog's own event loop.
template <class Dialog> class CloseNextModal {
public:
    // Polls every 10 ms from the event loop, because the dialog does not exist yet when this
    // object is made. The connection ends with poll_, a member, so the captured this cannot
    // dangle.
    explicit CloseNextModal(Qt::Key key) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, key] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            // A dialog can be the modal one before X has given it the keyboard, so the poll goes
            // on until it is active too.
            if (dialog != nullptr && QApplication::activeWindow() == dialog) {
                // Stopped and recorded before the key goes out, so that handling the key cannot
                // let the timer send a second one. closed() therefore says that the key was sent,
                // not that the dialog reacted.
                poll_.stop();
                closed_ = true;
                QTest::keyClick(dialog->windowHandle(), key);
            }
        });
        poll_.start();
    }
    bool closed() const { return closed_; }

private:
    QTimer poll_;
    bool closed_ = false;
};

} // namespace

class X11WindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<label::Form1> form_;
    QStringList messages_;
    // Counted into by reference from the RecordingPrinter that init() installs; cleanup() replaces
    // that printer while this object still lives.
    int printerCalls_ = 0;

    // Looks a control up by object name. A missing one aborts the whole run through qFatal, so
    // callers use the result without a null check.
    template <class T = QWidget> T* control(const char* name) const {
        auto* found = form_->findChild<T*>(name);
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }
    // A key pressed on the window goes wherever the keyboard focus is, as a typed key would.
    void press(Qt::Key key) { QTest::keyClick(form_->windowHandle(), key); }

private slots:
    // A failure here makes Qt Test skip the test functions, so none runs on another platform.
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == "xcb", "run under tests/e2e/under_xvfb.sh");
    }

    // The recorders go in before the form exists, and the wait matters because key presses and
    // focus checks rely on the window being active.
    void init() {
        messages_.clear();
        printerCalls_ = 0;
        platform::Runtime& runtime = platform::Runtime::instance();
        runtime.setMessageBox(std::make_unique<RecordingMessageBox>(messages_));
        runtime.setPrinter(std::make_unique<RecordingPrinter>(printerCalls_));
        form_ = std::make_unique<label::Form1>();
        form_->Show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // The Runtime outlives each test, so the real services are put back here, which Qt Test does
    // even after a failed test.
    void cleanup() {
        form_.reset();
        platform::Runtime& runtime = platform::Runtime::instance();
        runtime.setMessageBox(std::make_unique<platform::QtMessageBox>());
        runtime.setPrinter(
            std::make_unique<label::SheetPrinter>(platform::installedPrintModulePath()));
        runtime.setSaveDialog(std::make_unique<platform::QtSaveDialog>());
    }

    void clientAreaBelowTheMenuBarIsAtTheDesignedCorner() {
        const QWidget* client = form_->centralWidget();
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(187, 140));
        QCOMPARE(client->size(), QSize(659, 481));
        QVERIFY(form_->menuBar()->height() > 0);
        QCOMPARE(form_->menuBar()->mapToGlobal(QPoint(0, form_->menuBar()->height())),
                 QPoint(187, 140));
        // In the client area this is (545 - 187, 191 - 140) = (358, 51).
        QCOMPARE(control("Picture1(5)")->mapToGlobal(QPoint(0, 0)), QPoint(545, 191));
    }

    void keyboardStartsOnTheFirstBackgroundAndSpaceChangesNothing() {
        QTRY_COMPARE(QApplication::focusWidget(), control("Option1(0)"));
        const QImage before = control<platform::PictureBox>("Picture1(5)")->image();
        // Space clicks whichever button has the focus; were that one that prints or reports, the
        // checks below would show it.
        press(Qt::Key_Space);
        QCoreApplication::processEvents();
        QCOMPARE(messages_, QStringList());
        QCOMPARE(printerCalls_, 0);
        QVERIFY(velmora_test::samePixels(control<platform::PictureBox>("Picture1(5)")->image(),
                                         before));
        QVERIFY(control<QRadioButton>("Option1(0)")->isChecked());
        QCOMPARE(QApplication::focusWidget(), control("Option1(0)"));
    }

    void keyboardComesBackWhenTheAboutDialogCloses() {
        control("Text2")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control("Text2"));
        form_->menuBar()->actions().constFirst()->trigger();
        about::frmAbout* about = nullptr;
        // The assignment is repeated on each try until the active window is the about dialog,
        // which leaves about set for the lines below.
        QTRY_VERIFY((about = qobject_cast<about::frmAbout*>(QApplication::activeWindow())));
        QCOMPARE(QApplication::focusWidget(), about->findChild<QWidget*>("cmdOK"));
        QTest::keyClick(about->windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        QCOMPARE(QApplication::focusWidget(), control("Text2"));
        // And it takes keys again.
        control<QLineEdit>("Text2")->setCursorPosition(0);
        press(Qt::Key_Delete);
        QCOMPARE(control<QLineEdit>("Text2")->text(), QString("UXILIARY SYSTEMS 32-2398"));
    }

    void keyboardComesBackWhenTheSaveDialogCloses() {
        control("Command2")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control("Command2"));
        // Must exist before the key press: the press opens the dialog and returns only once its
        // event loop has ended, so the poll has to be running already.
        const CloseNextModal<QFileDialog> cancel(Qt::Key_Escape);
        press(Qt::Key_Space);
        QVERIFY(cancel.closed());
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        QCOMPARE(QApplication::focusWidget(), control("Command2"));
    }

    void keyboardComesBackWhenAFailureMessageCloses() {
        QTemporaryDir folder;
        platform::Runtime& runtime = platform::Runtime::instance();
        // The folder "no" is never created inside the temporary directory, so the bitmap cannot be
        // written and the failure message appears.
        runtime.setSaveDialog(std::make_unique<AnswerSaveWith>(folder.filePath("no/label.bmp")));
        // Replaces the recorder from init(), since this test needs a real window that takes the
        // keyboard.
        runtime.setMessageBox(std::make_unique<platform::QtMessageBox>());
        control("Command2")->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control("Command2"));
        const CloseNextModal<QMessageBox> ok(Qt::Key_Return);
        press(Qt::Key_Space);
        QVERIFY(ok.closed());
        QTRY_COMPARE(QApplication::activeWindow(), form_.get());
        QCOMPARE(QApplication::focusWidget(), control("Command2"));
    }
};

VELMORA_TEST_MAIN(X11WindowTest)
#include "tst_x11_window.moc"
