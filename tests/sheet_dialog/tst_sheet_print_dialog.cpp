/*
 * Drives the sheet printing dialog through its widgets with simulated keys and clicks, then checks
 * the resulting document, the preview's model and pixels, the messages told and the settings file.
 * Each test makes a temporary folder and an Opened over it, which builds the parent window and the
 * dialog and collects messages in a list. Tests find controls by their Japanese names and reread
 * the settings file with a fresh SheetSettings to see what was saved. A second Opened over the
 * same folder stands for a restart. The folder is declared before the Opened, so it outlives the
 * dialog that writes there.
 */
#include "tests/sheet_dialog/stock_fixture.h"
#include "tests/support/velmora_test.h"

#include "label/sheet_dialog/places_model.h"
#include "label/sheet_dialog/sheet_print_dialog.h"
#include "label/sheet_dialog/sheet_settings.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <set>

using label::DrawnLabel;
using label::SheetPrintDialog;

namespace {

// Every control a user reaches, by the name a screen reader reads.
const QStringList controlNames{"用紙",          "用紙の一覧",   "プレビュー",
                               "開始位置",      "新しいシート", "シートに追加",
                               "外す",          "部数",         "印刷し直すページ",
                               "角を黒く印刷",  "プリンター",   "印刷",
                               "PDF に保存...", "閉じる"};

// The dialog over the fixture's stock, a settings file and a print module that is not there,
// opened from a window of its own.
struct Opened {
    // The setup's lambda holds this and the message box is handed told, so an Opened has to stay
    // where it was built; moving one would leave the dialog reading the old object's label.
    explicit Opened(const QTemporaryDir& dir, bool withCatalogue = false) : window(new QWidget) {
        window->resize(200, 100);
        window->show();
        label::SheetDialogSetup setup;
        setup.shownLabel = [this] { return shown; };
        setup.jobs = std::make_unique<label::SheetJobs>(
            dir.filePath(QStringLiteral("missing/velmora-print.so")));
        setup.settingsFile = dir.filePath(QStringLiteral("config/velmora-label-editor.conf"));
        // Without the flag there is still stock to choose: the tests find Avery 5160, 8371 and
        // L7160 that way. J8160 is looked for with it and without it.
        setup.catalogue = sheet_dialog_test::writeCatalogue(dir, withCatalogue);
        // The window owns the dialog as its parent, so the member is a QPointer, which turns null
        // once the window has deleted it.
        dialog = new SheetPrintDialog(std::move(setup), window.get());
        // The message box belongs to the process-wide runtime and not to this dialog, so the
        // Opened built last is the one whose told fills. A test with two of them has to check the
        // messages of the first before it builds the second.
        platform::Runtime::instance().setMessageBox(std::make_unique<RecordingMessageBox>(told));
        dialog->reopen();
    }

    // Looks the child up by object name and then demands the same accessible name, so one string
    // checks both. A missing child, or one that is not a T, ends the run through qFatal, since
    // QVERIFY cannot return from a function that has a value to give.
    template <class T = QWidget> T* control(const QString& name) const {
        auto* found = dialog->findChild<T*>(name);
        if (found == nullptr || found->accessibleName() != name) {
            qFatal("no control named %s", qPrintable(name));
        }
        return found;
    }
    QAbstractItemView* preview() const { return control<QAbstractItemView>("プレビュー"); }
    QAbstractItemModel* places() const { return preview()->model(); }
    // Places count from 1, as the user reads them, and model rows from 0: place 5 is row 4.
    bool used(int place) const {
        return places()->index(place - 1, 0).data(label::PlacesModel::UsedRole).toBool();
    }
    // Replaces the text of the search box and leaves the focus there. Return is not pressed, so
    // the list is narrowed and the stock stays.
    void search(const QString& words) const {
        auto* box = control<QLineEdit>("用紙");
        box->setFocus();
        box->clear();
        // Japanese comes from an input method, as a whole word; QTest types only ASCII keys.
        bool ascii = true;
        // One letter from 0x80 up sends the whole text through insert(), so a mix such as 名刺 L7160
        // goes in as one piece.
        for (const QChar letter : words) {
            ascii = ascii && letter.unicode() < 0x80;
        }
        if (ascii) {
            QTest::keyClicks(box, words);
        } else {
            box->insert(words);
        }
    }
    // Return goes to the search box, where it takes the first row the search has left.
    void choose(const QString& words) const {
        search(words);
        QTest::keyClick(control("用紙"), Qt::Key_Return);
    }

    // The dialog reads this through the shownLabel callback. It and told are declared before
    // window, so they are destroyed after the window has deleted the dialog that refers to them.
    DrawnLabel shown{};
    QStringList told;
    std::unique_ptr<QWidget> window;
    QPointer<SheetPrintDialog> dialog;
};

// Two of these differ in their first text alone, so comparing whole labels tells which number lies
// at a place.
DrawnLabel labelNumbered(const QString& number) {
    DrawnLabel drawn;
    drawn.texts = {number, QStringLiteral("扉"), QString(), QString()};
    return drawn;
}

// Keeps the places and drops the labels; as a set, the result compares the same whatever order the
// document holds its entries in.
std::set<int> composedPlaces(const SheetPrintDialog& dialog) {
    std::set<int> places;
    for (const auto& entry : dialog.document().composed) {
        places.insert(entry.first);
    }
    return places;
}

} // namespace

// No slot relies on another: there is no init() and no shared member, and each makes its own
// folder, so they can run singly or in another order.
class TestSheetPrintDialog : public QObject {
    Q_OBJECT

private slots:
    void controlsAreNamed();
    void tabReachesEveryControl();
    void enterChoosesTheFirstMatch();
    void keyboardAloneChoosesStockAndPlaces();
    void spaceAndClickToggleAPlace();
    void previewShowsUsedPlacesAndTheLabels();
    void firstPlaceMarksThePlacesBefore();
    void copiesTellTheSheets();
    void cornersAreOffUntilChecked();
    void composedSheetSurvivesARestart();
    void catalogueMissingIsSaid();
    void printWithoutPrinterTellsAndMarksNothing();
    void closesWithItsWindow();
};

void TestSheetPrintDialog::controlsAreNamed() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    for (const QString& name : controlNames) {
        // control() has checked the widget's own property; this asks the accessibility layer,
        // which is where a screen reader gets the name.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(opened.control(name));
        QVERIFY2(read != nullptr, qPrintable(name));
        QCOMPARE(read->text(QAccessible::Name), name);
    }
    QCOMPARE(opened.dialog->windowTitle(), QStringLiteral("シートに印刷"));
    QVERIFY(!opened.dialog->isModal());
}

void TestSheetPrintDialog::tabReachesEveryControl() {
    const QTemporaryDir dir;
    Opened opened(dir);
    opened.choose(QStringLiteral("L7160"));
    // 「外す」 is open to the keyboard only with a composed label at the current place.
    QTest::mouseClick(opened.control<QPushButton>("シートに追加"), Qt::LeftButton);
    // Row 0 is place 1, where the first label added to a fresh sheet lies.
    opened.preview()->setCurrentIndex(opened.places()->index(0, 0));
    // Until the window is active there may be no focus widget, and the loop below dereferences
    // focusWidget().
    QVERIFY(QTest::qWaitForWindowActive(opened.dialog));
    opened.control("用紙")->setFocus();
    QSet<QString> reached;
    // Twice the 14 names gives 28 presses, which leaves room for stops that are not in the list.
    // The name is noted before each Tab, so 用紙, where the round starts, counts too.
    for (int press = 0; press < 2 * controlNames.size(); ++press) {
        reached.insert(QApplication::focusWidget()->accessibleName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (const QString& name : controlNames) {
        // The copies do not count for a composed sheet, which prints each label once.
        if (name != QStringLiteral("部数")) {
            QVERIFY2(reached.contains(name), qPrintable(name));
        }
    }
}

void TestSheetPrintDialog::enterChoosesTheFirstMatch() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    // Lower case on purpose: the search has to find L7160 all the same.
    opened.choose(QStringLiteral("l7160"));
    QCOMPARE(opened.control<QListView>("用紙の一覧")->model()->rowCount(), 1);
    const QString file = dir.filePath(QStringLiteral("config/velmora-label-editor.conf"));
    // A new SheetSettings reads the file afresh, so this shows that the choice was saved while the
    // dialog is still open.
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("Avery:L7160"));
    // L7160 has 3 columns of 7 labels on A4, hence 21 places and a page of 210 x 297 mm.
    QCOMPARE(opened.places()->rowCount(), 21);
    QCOMPARE(opened.dialog->document().request.page, QSizeF(210, 297));
    // Enter presses no button: nothing is printed or refused, the sheet is not reset.
    opened.control<QSpinBox>("開始位置")->setValue(3);
    opened.choose(QStringLiteral("L7160"));
    QVERIFY(opened.told.isEmpty());
    QVERIFY(opened.dialog->isVisible());
    QVERIFY(opened.used(2));
    // A search that matches nothing leaves the stock as it was.
    opened.choose(QStringLiteral("名刺 L7160"));
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("Avery:L7160"));
    // Typing narrows the list but chooses nothing, though the chosen row leaves the list.
    opened.search(QStringLiteral("名刺"));
    // The one row left is Avery:8371, as Return shows below, while L7160 is still the chosen
    // stock.
    QCOMPARE(opened.control<QListView>("用紙の一覧")->model()->rowCount(), 1);
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("Avery:L7160"));
    QTest::keyClick(opened.control("用紙"), Qt::Key_Return);
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("Avery:8371"));
    QCOMPARE(opened.places()->rowCount(), 10);
}

void TestSheetPrintDialog::keyboardAloneChoosesStockAndPlaces() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    QVERIFY(QTest::qWaitForWindowActive(opened.dialog));
    opened.search(QStringLiteral("avery"));
    // Keys go to whatever has the focus at that moment, so a wrong Tab order sends the next key to
    // the wrong control and the test fails.
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), opened.control("用紙の一覧"));
    // Taking the focus chooses nothing: A4, still chosen, has left the list, and no other row
    // looks chosen. Then the arrows choose: Avery 5160, 8371 and L7160 in order of their names.
    const QString file = dir.filePath(QStringLiteral("config/velmora-label-editor.conf"));
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("paper:A4"));
    QVERIFY(!opened.control<QListView>("用紙の一覧")->currentIndex().isValid());
    press(Qt::Key_Down);
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("Avery:5160"));
    press(Qt::Key_Down);
    QCOMPARE(label::SheetSettings(file).stock(), QStringLiteral("Avery:8371"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), opened.control("プレビュー"));
    // The 10 places of 8371 lie in 2 columns, so Down from place 1 lands on place 3, and the two
    // spaces mark 1 and 3.
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    QVERIFY(opened.used(1));
    QVERIFY(opened.used(3));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), opened.control("開始位置"));
    // The spin box follows the first free place: with 1 and 3 used that is 2.
    QCOMPARE(opened.control<QSpinBox>("開始位置")->value(), 2);
    QCOMPARE(label::SheetSettings(file).places(QStringLiteral("Avery:8371"), 10).used,
             (std::set<int>{1, 3}));
    // Escape closes the dialog, as its 「閉じる」 does.
    press(Qt::Key_Escape);
    QVERIFY(!opened.dialog->isVisible());
}

void TestSheetPrintDialog::spaceAndClickToggleAPlace() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    opened.choose(QStringLiteral("L7160"));
    QAbstractItemView* preview = opened.preview();
    preview->setFocus();
    preview->setCurrentIndex(opened.places()->index(0, 0));
    QTest::keyClick(preview, Qt::Key_Space);
    QVERIFY(opened.used(1));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(preview);
    // Accessible children count from 0 like the rows, so child 20 is place 21.
    QCOMPARE(read->childCount(), 21);
    QCOMPARE(read->child(0)->text(QAccessible::Name), QStringLiteral("1 番、使用済み"));
    QCOMPARE(read->child(20)->text(QAccessible::Name), QStringLiteral("21 番、空き"));
    // The arrows move as the places lie: right along the row, down to the next row.
    QTest::keyClick(preview, Qt::Key_Right);
    QCOMPARE(preview->currentIndex().row(), 1);
    QTest::keyClick(preview, Qt::Key_Down);
    // One row down is 3 columns further: row 1 becomes row 4, which is place 5.
    QCOMPARE(preview->currentIndex().row(), 4);
    QTest::keyClick(preview, Qt::Key_Space);
    QVERIFY(opened.used(5));
    QTest::keyClick(preview, Qt::Key_Space);
    QVERIFY(!opened.used(5));
    const QRect third = preview->visualRect(opened.places()->index(2, 0));
    // visualRect() answers in viewport coordinates, so the click has to go to the viewport and not
    // to the view around it.
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, third.center());
    QVERIFY(opened.used(3));
    const QString file = dir.filePath(QStringLiteral("config/velmora-label-editor.conf"));
    QCOMPARE(label::SheetSettings(file).places(QStringLiteral("Avery:L7160"), 21).used,
             (std::set<int>{1, 3}));
    QCOMPARE(opened.control<QSpinBox>("開始位置")->value(), 2);
}

void TestSheetPrintDialog::previewShowsUsedPlacesAndTheLabels() {
    const QTemporaryDir dir;
    Opened opened(dir);
    opened.choose(QStringLiteral("L7160"));
    opened.control<QSpinBox>("開始位置")->setValue(5);
    opened.control<QSpinBox>("部数")->setValue(2);
    QAbstractItemView* preview = opened.preview();
    // With the start at 5 and 2 copies, places 1 to 4 are used, 5 and 6 hold the label and those
    // from 7 on are blank. The image is taken once both values are set, and is read by the view's
    // own coordinates, which fits a device pixel ratio of 1.
    const QImage page = preview->viewport()->grab().toImage();
    // How many pixels of a place, away from its number, are of each kind.
    const auto count = [&](int place, const std::function<bool(QColor)>& kind) {
        QRect cell = preview->visualRect(opened.places()->index(place - 1, 0));
        // Leaves out the upper third, where the number is, and two pixels at either side, so that
        // digits and edges are not counted.
        cell.setTop(cell.top() + cell.height() / 3);
        int found = 0;
        for (int y = cell.top(); y < cell.bottom(); ++y) {
            for (int x = cell.left() + 2; x < cell.right() - 2; ++x) {
                found += kind(page.pixelColor(x, y)) ? 1 : 0;
            }
        }
        return found;
    };
    // Equal red and blue below 200 pass for grey. White is too light, and the bar's red of 117 is
    // far from its blue of 25.
    const auto grey = [](QColor c) { return c.red() < 200 && c.red() == c.blue(); };
    // Background 0's bar, #752219.
    const auto bar = [](QColor c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; };
    // Gives the area that was counted, so the half asked for below scales with the size of the
    // preview.
    const auto any = [](QColor /*c*/) { return true; };
    // Used places are greyed all over; free ones are white paper, with or without a label.
    QVERIFY(count(1, grey) > count(1, any) / 2);
    QVERIFY(count(4, grey) > count(4, any) / 2);
    QCOMPARE(count(6, grey), 0);
    QCOMPARE(count(9, grey), 0);
    QVERIFY(count(5, bar) > 50);
    QVERIFY(count(6, bar) > 50);
    QCOMPARE(count(7, bar), 0);
    QCOMPARE(count(1, bar), 0);
}

void TestSheetPrintDialog::firstPlaceMarksThePlacesBefore() {
    const QTemporaryDir dir;
    {
        // The inner block destroys the first dialog before the second opens, as leaving the
        // program would.
        const Opened opened(dir);
        opened.choose(QStringLiteral("L7160"));
        auto* first = opened.control<QSpinBox>("開始位置");
        QCOMPARE(first->maximum(), 21);
        first->setValue(5);
        for (int place = 1; place <= 21; ++place) {
            QCOMPARE(opened.used(place), place < 5);
        }
        // The print request gets the same places in ascending order, as the ones to skip.
        QCOMPARE(opened.dialog->document().request.skipped, (std::vector<int>{1, 2, 3, 4}));
    }
    // The next start finds the stock and its sheet as they were left.
    const Opened again(dir);
    QCOMPARE(again.control<QSpinBox>("開始位置")->value(), 5);
    QVERIFY(again.used(4));
    QVERIFY(!again.used(5));
}

void TestSheetPrintDialog::copiesTellTheSheets() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    opened.choose(QStringLiteral("L7160"));
    opened.control<QSpinBox>("開始位置")->setValue(5);
    auto* copies = opened.control<QSpinBox>("部数");
    QCOMPARE(copies->minimum(), 1);
    QCOMPARE(copies->maximum(), label::mostCopies);
    // From place 5 a sheet of 21 has 17 places left, so 18 copies go on 2 sheets: 17 and 1.
    copies->setValue(18);
    QCOMPARE(opened.dialog->document().request.copies, 18);
    QCOMPARE(label::documentPages(opened.dialog->document()), 2);
    const QList<QLabel*> labels = opened.dialog->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* shown) {
        return shown->text() == QStringLiteral("用紙 2 枚");
    }));
    // One page printed again, for a sheet that jammed.
    auto* onlyPage = opened.control<QSpinBox>("印刷し直すページ");
    // The range follows the page count, and the box reads すべて instead of a number until a page is
    // picked.
    QCOMPARE(onlyPage->maximum(), 2);
    QCOMPARE(onlyPage->text(), QStringLiteral("すべて"));
    onlyPage->setValue(2);
    QCOMPARE(opened.dialog->document().onlyPage, 2);
}

void TestSheetPrintDialog::cornersAreOffUntilChecked() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    auto* corners = opened.control<QCheckBox>("角を黒く印刷");
    QVERIFY(!corners->isChecked());
    QVERIFY(!opened.dialog->document().request.corners);
    corners->click();
    QVERIFY(opened.dialog->document().request.corners);
}

void TestSheetPrintDialog::composedSheetSurvivesARestart() {
    const QTemporaryDir dir;
    {
        Opened opened(dir);
        opened.choose(QStringLiteral("L7160"));
        auto* add = opened.control<QPushButton>("シートに追加");
        for (const char* number : {"1", "2", "3"}) {
            // The dialog asks for the label again at each click, so changing shown in between
            // gives three different labels.
            opened.shown = labelNumbered(QString::fromLatin1(number));
            add->click();
        }
        QCOMPARE(composedPlaces(*opened.dialog), (std::set<int>{1, 2, 3}));
        // Entries count from 0: entry 1 belongs to place 2 and carries the second label.
        QCOMPARE(opened.dialog->document().composed.at(1).second, labelNumbered("2"));
        QVERIFY(opened.dialog->isVisible());
        // Copies are for one label; a composed sheet prints each of its own once.
        QVERIFY(!opened.control("部数")->isEnabled());
    }
    const Opened again(dir);
    QCOMPARE(composedPlaces(*again.dialog), (std::set<int>{1, 2, 3}));
    QCOMPARE(again.dialog->document().composed.at(2).second, labelNumbered("3"));
    QAbstractItemView* preview = again.preview();
    preview->setFocus();
    // Row 1 is place 2. Delete frees it, and the next label added fills that gap instead of going
    // to place 4.
    preview->setCurrentIndex(again.places()->index(1, 0));
    QTest::keyClick(preview, Qt::Key_Delete);
    QCOMPARE(composedPlaces(*again.dialog), (std::set<int>{1, 3}));
    again.control<QPushButton>("シートに追加")->click();
    QCOMPARE(composedPlaces(*again.dialog), (std::set<int>{1, 2, 3}));
    again.preview()->setCurrentIndex(again.places()->index(0, 0));
    again.control<QPushButton>("外す")->click();
    QCOMPARE(composedPlaces(*again.dialog), (std::set<int>{2, 3}));
    again.control<QPushButton>("新しいシート")->click();
    QVERIFY(again.dialog->document().composed.empty());
    // The dialog of again is still open here, so an empty sheet shows that 「新しいシート」 was saved at
    // once and not on closing.
    const Opened third(dir);
    QVERIFY(third.dialog->document().composed.empty());
}

void TestSheetPrintDialog::catalogueMissingIsSaid() {
    // isVisibleTo() asks whether the note would show with the dialog, so a note that is present
    // but hidden does not count.
    const auto noteShown = [](const Opened& opened) {
        const QList<QLabel*> labels = opened.dialog->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&opened](const QLabel* note) {
            return note->text().contains(QStringLiteral("glabels-data")) &&
                   note->isVisibleTo(opened.dialog);
        });
    };
    const QTemporaryDir dir;
    const Opened without(dir);
    QVERIFY(noteShown(without));
    // The named sheets are there to choose.
    without.choose(QStringLiteral("A5"));
    QCOMPARE(without.dialog->document().request.page, QSizeF(148, 210));
    QVERIFY(without.told.isEmpty());
    // A search that finds nothing says where the stock would come from.
    without.choose(QStringLiteral("J8160"));
    QCOMPARE(without.told.size(), 1);
    QVERIFY(without.told.front().contains(QStringLiteral("glabels-data")));
    const QTemporaryDir other;
    const Opened with(other, true);
    QVERIFY(!noteShown(with));
    with.choose(QStringLiteral("J8160"));
    QVERIFY(with.told.isEmpty());
}

void TestSheetPrintDialog::printWithoutPrinterTellsAndMarksNothing() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    opened.choose(QStringLiteral("L7160"));
    opened.control<QSpinBox>("開始位置")->setValue(3);
    opened.control<QPushButton>("印刷")->click();
    QCOMPARE(opened.told.size(), 1);
    QVERIFY(opened.told.front().contains(QStringLiteral("プリンター")));
    const QString file = dir.filePath(QStringLiteral("config/velmora-label-editor.conf"));
    // Places 1 and 2 come from the start at 3. Had the refused print counted, 3 would be used as
    // well.
    QCOMPARE(label::SheetSettings(file).places(QStringLiteral("Avery:L7160"), 21).used,
             (std::set<int>{1, 2}));
}

void TestSheetPrintDialog::closesWithItsWindow() {
    const QTemporaryDir dir;
    const Opened opened(dir);
    QVERIFY(opened.dialog->isVisible());
    // close() hides the window without deleting it, so the dialog still exists for the check
    // below.
    opened.window->close();
    QVERIFY(!opened.dialog->isVisible());
}

VELMORA_TEST_MAIN(TestSheetPrintDialog)
#include "tst_sheet_print_dialog.moc"
