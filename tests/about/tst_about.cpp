/*
 * Drives the About dialog the way a user does, through the main form's menu, and checks its texts,
 * layout, keyboard handling, accessibility and lifetime. Each test gets a new main form from
 * init(), and openAbout() triggers the menu and hands back the one visible dialog. Closing deletes
 * the dialog only later, so tests that look at its lifetime hold it in a QPointer and deliver the
 * pending deletion themselves.
 */
#include "tests/support/velmora_test.h"

#include "about/frmabout.h"
#include "label/form/form1.h"
#include "platform/draw/twips.h"
#include "platform/window/controls.h"

#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// The entry sits directly on the menu bar as its first action, so a test can trigger it without
// opening a menu.
QAction* versionMenu(label::Form1& form) {
    return form.menuBar()->actions().constFirst();
}

// Hidden dialogs are left out, so one that is closed but still awaiting deletion does not count as
// open.
QList<about::frmAbout*> openDialogs() {
    QList<about::frmAbout*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<about::frmAbout*>(w); dialog && dialog->isVisible()) {
            dialogs << dialog;
        }
    }
    return dialogs;
}

// Returns null when no dialog or more than one is visible, so a non-null result also proves that
// there is no second one.
about::frmAbout* openAbout(label::Form1& form) {
    versionMenu(form)->trigger();
    const QList<about::frmAbout*> dialogs = openDialogs();
    return dialogs.size() == 1 ? dialogs.first() : nullptr;
}

// Gives the text as composed, CR LF included, whereas shown() reads the text the label displays.
// The label must exist, since the lookup is not checked.
QString caption(const QWidget& dialog, const char* label) {
    return dialog.findChild<platform::FixedLabel*>(label)->caption();
}

// What a label shows, as it is drawn and as assistive technology reads it out.
struct Shown {
    QString text;
    QString accessibleName;
    int inkedPixels = 0; // pixels of the label's area that are not its background
};

Shown shown(const QWidget& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(name);
    Shown seen;
    seen.text = label->text();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label)) {
        seen.accessibleName = accessible->text(QAccessible::Name);
    }
    // RGB32 makes the pixels opaque, so they compare equal to the background colour from rgb(),
    // which is opaque as well. With any other alpha value plain background would count as ink.
    const QImage pixels = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = label->palette().color(label->backgroundRole()).rgb();
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            seen.inkedPixels += pixels.pixel(x, y) != ground ? 1 : 0;
        }
    }
    return seen;
}

// Counts the Load runs of a dialog through the texts it composes: Load is the only writer of
// the caption, so a sentinel written between two shows survives unless Load ran again.
void markCaption(QWidget& dialog) {
    dialog.setWindowTitle("sentinel");
}

} // namespace

class AboutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<label::Form1> form_;

private slots:
    // A new form for each test keeps a dialog opened by one test from being found by the next
    // through a menu that still knows it.
    void init() {
        form_ = std::make_unique<label::Form1>();
        form_->Show();
    }
    void cleanup() { form_.reset(); }

    void loadComposesEveryText() {
        about::frmAbout* dialog = openAbout(*form_);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QString("Velmora Label Editorのﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(shown(*dialog, "lblVersion").text, QString("ﾊﾞｰｼﾞｮﾝ 1.0.1"));
        QCOMPARE(shown(*dialog, "lblTitle").text, QString("Velmora Label Editor"));
        QCOMPARE(shown(*dialog, "lblDescription").text,
                 QString("これはVelmoraに出てくるラベルを作成するソフトです"));
        // Composed with CR LF between its four lines, shown as four lines.
        QCOMPARE(caption(*dialog, "lblDisclaimer").count("\r\n"), 3);
        // Three breaks separate four lines; one more at the end would add an empty fifth line.
        QVERIFY(!caption(*dialog, "lblDisclaimer").endsWith("\r\n"));
        const QStringList notice = shown(*dialog, "lblDisclaimer").text.split('\n');
        QCOMPARE(notice.size(), 4);
        QCOMPARE(notice[0], QString("警告"));
        QVERIFY(notice[2].startsWith("https://") && notice[3].contains('@'));
        // Inked pixels catch a label that holds the right text but paints nothing, for instance
        // because its text has the background's colour.
        for (const char* name : {"lblVersion", "lblTitle", "lblDescription", "lblDisclaimer"}) {
            const Shown seen = shown(*dialog, name);
            QCOMPARE(seen.accessibleName, seen.text);
            QVERIFY2(seen.inkedPixels > 0, name);
        }
    }

    void designAndKeyboard() {
        about::frmAbout* dialog = openAbout(*form_);
        QCOMPARE(dialog->geometry(), QRect(156, 129, 233, 219));
        // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
        const struct {
            const char* name;
            QRect twips;
        } design[] = {
            {"picIcon", {120, 0, 540, 540}},          {"cmdOK", {120, 960, 780, 345}},
            {"cmdSysInfo", {120, 1440, 780, 465}},    {"lblDescription", {960, 885, 2445, 1170}},
            {"lblTitle", {930, 120, 2445, 240}},      {"lblVersion", {930, 540, 2445, 225}},
            {"lblDisclaimer", {135, 2385, 3300, 825}}};
        // The expected rectangles go through the project's own twips conversion, so the comparison
        // includes its rounding.
        for (const auto& control : design) {
            const QRect& t = control.twips;
            QCOMPARE(dialog->findChild<QWidget*>(control.name)->geometry(),
                     platform::twips::rect(t.x(), t.y(), t.width(), t.height()));
        }
        auto* ok = dialog->findChild<QPushButton*>("cmdOK");
        QVERIFY(ok->isDefault());
        // The default button also has the initial focus, and Tab leads from it to the system
        // information button.
        QCOMPARE(dialog->focusWidget(), ok);
        QCOMPARE(ok->nextInFocusChain(), dialog->findChild<QWidget*>("cmdSysInfo"));
        // The etched separator runs across the whole width, grey above white.
        const QImage shot = dialog->grab().toImage();
        // The samples lie at opposite ends of two adjacent rows: columns 0 and 232 are the first
        // and last of a dialog 233 pixels wide.
        QCOMPARE(QColor(shot.pixel(0, 147)), QColor(0x80, 0x80, 0x80));
        QCOMPARE(QColor(shot.pixel(232, 148)), QColor(Qt::white));
    }

    void screenReaderReadsTheButtonsByTheirCaptions() {
        about::frmAbout* dialog = openAbout(*form_);
        auto* sysInfo = dialog->findChild<QPushButton*>("cmdSysInfo");
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(sysInfo);
        // The caption is shown on two lines; the break is the button's width, not its name.
        QVERIFY(sysInfo->text().contains('\n'));
        QCOMPARE(button->text(QAccessible::Name), QString("ｼｽﾃﾑ情報(S)..."));
        QCOMPARE(QAccessible::queryAccessibleInterface(dialog->findChild<QPushButton*>("cmdOK"))
                     ->text(QAccessible::Name),
                 QString("OK"));
        QAccessibleActionInterface* actions = button->actionInterface();
        QVERIFY(actions != nullptr);
        // The shortcut comes from the button's mnemonic; losing it would leave the button without
        // its Alt key.
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 QStringList{"Alt+S"});
    }

    void oneDialogUntilClosedThenAFreshLoad() {
        about::frmAbout* dialog = openAbout(*form_);
        markCaption(*dialog);
        // The second trigger must bring back the same dialog, and the sentinel below proves that
        // Load did not run again.
        QCOMPARE(openAbout(*form_), dialog);
        QCOMPARE(dialog->windowTitle(), QString("sentinel"));

        QPointer<about::frmAbout> closed = dialog;
        dialog->findChild<QPushButton*>("cmdOK")->click();
        // deleteLater() waits for an event loop, and none is running here, so the deletion is
        // delivered by hand. Without this the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        about::frmAbout* again = openAbout(*form_);
        QVERIFY(again != nullptr);
        // A new dialog may get the address of the old one, so the freshly composed title, not the
        // pointer, shows that Load ran.
        QCOMPARE(again->windowTitle(), QString("Velmora Label Editorのﾊﾞｰｼﾞｮﾝ情報"));
    }

    void escapeClosesFromAnyControlAndEnterPressesTheFocusedButton() {
        about::frmAbout* dialog = openAbout(*form_);
        QPointer<about::frmAbout> watched = dialog;
        dialog->findChild<QPushButton*>("cmdSysInfo")->setFocus();
        // The key goes to a button other than the default one, to show that Escape works wherever
        // the focus is.
        QTest::keyClick(dialog->findChild<QPushButton*>("cmdSysInfo"), Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());

        dialog = openAbout(*form_);
        watched = dialog;
        QTest::keyClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

    void closingTheMainWindowLeavesTheDialogAndTheProgramRunning() {
        // The program's end is decided by the event loop, so the closes run inside it.
        about::frmAbout* dialog = openAbout(*form_);
        QPointer<about::frmAbout> watched = dialog;
        bool dialogOutlivedMain = false;
        QObject context;
        // The timers set the order: the main form closes at 0 ms, the dialog is looked at and
        // closed at 20 ms. The loop ends with 0 once the last window is closed; had closing the
        // main form ended it, the second timer would not have run and dialogOutlivedMain would
        // stay false.
        QTimer::singleShot(0, &context, [&] { form_->close(); });
        QTimer::singleShot(20, &context, [&] {
            dialogOutlivedMain = watched && watched->isVisible();
            if (watched) {
                watched->close();
            }
        });
        // If the loop does not end by itself, this stops it after five seconds with 1, so the test
        // fails instead of hanging. The timer dies with context when the test returns earlier.
        QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(dialogOutlivedMain);
    }
};

VELMORA_TEST_MAIN(AboutTest)
#include "tst_about.moc"
