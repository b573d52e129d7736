// The finished label's context menu: how it opens, what it offers, and that what it copies and
// saves is the label the canvas shows.

// Mouse clicks go through the window, as the system's do, so that the right button makes the
// toolkit's own context-menu event.
#define QTEST_QPA_MOUSE_HANDLING

#include "tests/print/printed_pdf.h"
#include "tests/support/program_run.h"
#include "tests/support/test_files.h"
#include "tests/support/velmora_test.h"

#include "label/form/form1.h"
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/window/commondialog.h"
#include "platform/window/japanese_catalogue.h"
#include "platform/window/picturebox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <sys/resource.h>

namespace {

using velmora_test::contents;

const QStringList captions = {"シートに印刷...", "画像をコピー", "PDF に保存..."};

// Answers every save dialog with one name, and remembers the filters it was asked with and
// the names it was offered.
struct AnsweringSaveDialog final : platform::SaveDialog {
    AnsweringSaveDialog(std::optional<QString> answer, QList<QStringList>& filters,
                        QStringList& offered)
        : answer_(std::move(answer)), filters_(filters), offered_(offered) {}
    std::optional<QString> askSaveName(QWidget* /*parent*/, const QStringList& nameFilters,
                                       const QString& fileName) override {
        filters_ << nameFilters;
        offered_ << fileName;
        return answer_;
    }
    std::optional<QString> answer_;
    QList<QStringList>& filters_;
    QStringList& offered_;
};

// Holds the process's file-size limit low, so that a write fails part way through.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// The PDF's drawing: its streams but the metadata, which holds the time and a fresh document id.
QList<QByteArray> drawing(const QByteArray& pdf) {
    QList<QByteArray> streams = printed_pdf::streams(pdf);
    streams.removeIf([](const QByteArray& stream) { return stream.contains("<?xpacket"); });
    return streams;
}

QString pdfText(const QString& pdf) {
    return QString::fromUtf8(
        velmora_test::runProgram("pdftotext", {"-raw", pdf, "-"}, QDir::currentPath()).out);
}

} // namespace

class LabelMenuTest : public QObject {
    Q_OBJECT

    const platform::JapaneseCatalogue catalogue_; // as the editor installs it
    QStringList messages_;
    QList<QStringList> filters_;
    QStringList offered_;
    std::unique_ptr<label::Form1> form_;
    std::unique_ptr<QTemporaryDir> folder_;

    template <class T = QWidget> T* control(const QString& name) const {
        auto* found = form_->findChild<T*>(name);
        if (found == nullptr) {
            qFatal("no control %s", qPrintable(name));
        }
        return found;
    }
    platform::PictureBox* canvas() const { return control<platform::PictureBox>("Picture1(5)"); }
    QMenu* menu() const { return control<QMenu>("labelMenu"); }
    QAction* item(const QString& caption) const {
        for (QAction* action : menu()->actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
        qFatal("no item %s", qPrintable(caption));
    }
    void setTexts(const label::LabelTexts& texts) const {
        for (int i = 0; i < 4; ++i) {
            control<QLineEdit>(QString("Text%1").arg(i + 1))->setText(texts[std::size_t(i)]);
        }
    }
    void answerSaveWith(std::optional<QString> answer) {
        platform::Runtime::instance().setSaveDialog(
            std::make_unique<AnsweringSaveDialog>(std::move(answer), filters_, offered_));
    }
    QString path(const QString& name) const { return QDir(folder_->path()).filePath(name); }

    // The popup open once the keys or the mouse have done their work.
    static QWidget* openPopup() {
        QCoreApplication::processEvents();
        return QApplication::activePopupWidget();
    }
    static void closePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QCoreApplication::processEvents();
    }
    // The event the system sends for the menu key, to the control that has the keyboard.
    static void pressMenuKey(QWidget* focus) {
        const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent keys(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
        QApplication::sendEvent(focus, &keys);
    }

private slots:
    void init() {
        messages_.clear();
        filters_.clear();
        offered_.clear();
        platform::Runtime::instance().setMessageBox(
            std::make_unique<RecordingMessageBox>(messages_));
        form_ = std::make_unique<label::Form1>();
        form_->Show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        folder_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        closePopups();
        form_.reset();
        folder_.reset();
    }

    // What Koushin drew, kept as it was drawn: what happens to the boxes and the buttons after
    // a drawing is not in it until the next.
    void recordsTheLabelAsLastDrawn_data() {
        QTest::addColumn<int>("background");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("button"); // draws, or "" for the start-up label
        QTest::addColumn<int>("drawnBackground");
        QTest::addColumn<QStringList>("drawnTexts");
        const auto list = [](const label::LabelTexts& texts) {
            return QStringList(texts.begin(), texts.end());
        };
        QTest::newRow("start-up, line 3 with its CR LF")
            << 2 << QStringList{"1", "2", "3", "4"} << "" << 0 << list(label::startupTexts());
        QTest::newRow("更新") << 3 << QStringList{"7", "NEW LINE", "", "A\r\nB"} << "Command1" << 3
                              << QStringList{"7", "NEW LINE", "", "A\r\nB"};
        QTest::newRow("デフォルト on the chosen background")
            << 4 << QStringList{"1", "2", "3", "4"} << "Command4" << 4
            << list(label::defaultTexts());
        QTest::newRow("empty texts")
            << 1 << QStringList{"", "", "", ""} << "Command1" << 1 << QStringList{"", "", "", ""};
    }
    void recordsTheLabelAsLastDrawn() {
        QFETCH(int, background);
        QFETCH(QStringList, typed);
        QFETCH(QString, button);
        QFETCH(int, drawnBackground);
        QFETCH(QStringList, drawnTexts);
        control<QRadioButton>(QString("Option1(%1)").arg(background))->click();
        setTexts({typed[0], typed[1], typed[2], typed[3]});
        if (!button.isEmpty()) {
            control<QPushButton>(button)->click();
        }
        // Edited again, not drawn: the record stays the label drawn.
        control<QRadioButton>(QString("Option1(%1)").arg((background + 1) % 5))->click();
        setTexts({"X", "Y", "Z", "W"});
        const label::DrawnLabel& drawn = form_->drawnLabel();
        QCOMPARE(drawn.background, drawnBackground);
        QCOMPARE(QStringList(drawn.texts.begin(), drawn.texts.end()), drawnTexts);
        // And it is the label the canvas shows, pixel for pixel.
        platform::Canvas again;
        label::drawLabel(again, label::backgroundPicture(drawn.background), drawn.texts);
        QVERIFY(velmora_test::samePixels(again.image(), canvas()->image()));
    }

    void itemsAreNamedByTheirCaptions() {
        QStringList shown;
        QStringList read;
        for (QAction* action : menu()->actions()) {
            shown << action->text();
        }
        QCOMPARE(shown, captions);
        menu()->popup(canvas()->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(menu()));
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(menu());
        QCOMPARE(tree->role(), QAccessible::PopupMenu);
        for (int i = 0; i < tree->childCount(); ++i) {
            QCOMPARE(tree->child(i)->role(), QAccessible::MenuItem);
            read << tree->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(read, captions);
    }

    // Only the canvas opens the menu with the mouse; the rest of the window stays as designed.
    void rightButtonOpensTheMenuOnTheCanvasOnly_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("opens");
        QTest::newRow("canvas") << "Picture1(5)" << true;
        QTest::newRow("its frame") << "Frame6" << false;
        QTest::newRow("a background's picture") << "Picture1(2)" << false;
        QTest::newRow("an option button") << "Option1(1)" << false;
        QTest::newRow("a command button") << "Command1" << false;
    }
    void rightButtonOpensTheMenuOnTheCanvasOnly() {
        QFETCH(QString, where);
        QFETCH(bool, opens);
        QWidget* target = control(where);
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(5, 5));
        QWidget* popup = openPopup();
        QCOMPARE(popup == menu(), opens);
        QVERIFY(opens || popup == nullptr);
        // No button pressed, no background chosen, nothing drawn.
        QVERIFY(control<QRadioButton>("Option1(0)")->isChecked());
        QCOMPARE(form_->drawnLabel().texts, label::startupTexts());
    }

    // The menu key and Shift+F10 open the label's menu from every control but a text box,
    // which keeps its own edit menu.
    void keysOpenTheMenuWhereverTheKeyboardIsButInATextBox_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("shiftF10");
        QTest::addColumn<bool>("labelMenu");
        for (const bool shiftF10 : {true, false}) {
            const char* key = shiftF10 ? "Shift+F10" : "menu key";
            QTest::addRow("%s, option button", key) << "Option1(0)" << shiftF10 << true;
            QTest::addRow("%s, command button", key) << "Command5" << shiftF10 << true;
            QTest::addRow("%s, 数字", key) << "Text1" << shiftF10 << false;
            QTest::addRow("%s, 3行目", key) << "Text4" << shiftF10 << false;
        }
    }
    void keysOpenTheMenuWhereverTheKeyboardIsButInATextBox() {
        QFETCH(QString, focus);
        QFETCH(bool, shiftF10);
        QFETCH(bool, labelMenu);
        QWidget* target = control(focus);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        if (shiftF10) {
            QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
        } else {
            pressMenuKey(target);
        }
        QWidget* popup = openPopup();
        QVERIFY2(popup != nullptr, "no menu opened");
        if (labelMenu) {
            QCOMPARE(popup, menu());
        } else {
            // The text box's own menu, with its edit commands.
            QVERIFY(popup != menu());
            QCOMPARE(popup->parentWidget(), target);
        }
        closePopups();
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // The canvas's pixels, not the boxes' texts typed since: the label as drawn.
    void copyPutsTheCanvasPixelsOnTheClipboard() {
        control<QRadioButton>("Option1(3)")->click();
        setTexts({"42", "COPIED", "LINE", "LAST"});
        control<QPushButton>("Command1")->click();
        const QImage drawn = canvas()->image();
        setTexts({"0", "NOT DRAWN", "", ""});
        QApplication::clipboard()->clear();
        item("画像をコピー")->trigger();
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(284, 58));
        QVERIFY(velmora_test::samePixels(copied, drawn));
        QVERIFY(messages_.isEmpty());
    }

    // The label alone, as the renderer writes one label a page: the drawing of the PDF the same
    // as velmora-label's for the label drawn, never the texts typed since.
    void pdfIsTheRenderersPageOfTheLabelDrawn() {
        const label::LabelTexts texts{"21", "SAVED AS PDF", "SECOND LINE", "THIRD\r\nLINE"};
        control<QRadioButton>("Option1(2)")->click();
        setTexts(texts);
        control<QPushButton>("Command1")->click();
        setTexts({"0", "TYPED AFTERWARDS", "", ""});
        control<QRadioButton>("Option1(4)")->click();
        const QString saved = path("ラベル.pdf");
        answerSaveWith(saved);
        item("PDF に保存...")->trigger();
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
        QCOMPARE(filters_, QList<QStringList>{{"PDF ファイル (*.PDF) (*.[pP][dD][fF])"}});
        QVERIFY(contents(saved).startsWith("%PDF-"));

        const QString rendered = path("rendered/ラベル.pdf");
        QDir().mkpath(QFileInfo(rendered).path());
        const velmora_test::Run run = velmora_test::runProgram(
            VELMORA_LABEL_PROGRAM,
            {"-b", "2", "--number", texts[0], "--line1", texts[1], "--line2", texts[2], "--line3",
             texts[3], "--sheet", "label", "-o", rendered},
            folder_->path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(drawing(contents(saved)), drawing(contents(rendered)));
        const QString text = pdfText(saved);
        for (const char* drawnText : {"21", "SAVED AS PDF", "SECOND LINE", "THIRD"}) {
            QVERIFY2(text.contains(drawnText), qPrintable(text));
        }
        QVERIFY2(!text.contains("TYPED"), qPrintable(text));
        // Titled by its name, as the renderer titles its own.
        const QString info = QString::fromUtf8(
            velmora_test::runProgram("pdfinfo", {saved}, QDir::currentPath()).out);
        QVERIFY2(info.contains(
                     QRegularExpression("^Title: +ラベル$", QRegularExpression::MultilineOption)),
                 qPrintable(info));
    }

    // The PDF's dialog is its own: 出力 still opens on the last bitmap's name, and the PDF's
    // on the last PDF's.
    void pdfAndBitmapKeepTheirOwnNames() {
        const QString bitmap = path("label.bmp");
        const QString pdf = path("label.pdf");
        answerSaveWith(bitmap);
        control<QPushButton>("Command2")->click();
        answerSaveWith(pdf);
        item("PDF に保存...")->trigger();
        item("PDF に保存...")->trigger();
        answerSaveWith(bitmap);
        control<QPushButton>("Command2")->click();
        QCOMPARE(offered_, (QStringList{"", "", pdf, bitmap}));
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    }

    void cancelOrEmptyNameWritesNothingAndSaysNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("empty name") << false;
    }
    void cancelOrEmptyNameWritesNothingAndSaysNothing() {
        QFETCH(bool, cancel);
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder_->path());
        answerSaveWith(cancel ? std::nullopt : std::optional<QString>(QString()));
        item("PDF に保存...")->trigger();
        QDir::setCurrent(before);
        QVERIFY(messages_.isEmpty());
        QVERIFY(QDir(folder_->path()).isEmpty());
    }

    // A PDF that cannot be written is told in one message that names the file and why, and
    // leaves neither part of it nor the file that was there changed.
    void failedPdfSaysWhereAndWhyAndLeavesNothingHalfWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder missing") << "no/such/folder/label.pdf"
                                        << "」がありません（";
        QTest::newRow("path is a folder") << "a-folder"
                                          << "同じ名前のフォルダーがあります";
        QTest::newRow("file too large") << "label.pdf"
                                        << "ファイルの大きさの上限";
    }
    void failedPdfSaysWhereAndWhyAndLeavesNothingHalfWritten() {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        const QByteArray old = "an older file that must survive";
        QDir().mkpath(path("a-folder"));
        velmora_test::writeFile(path("label.pdf"), old);
        const QString typed = "入力した文字";
        control<QLineEdit>("Text2")->setText(typed);
        answerSaveWith(path(name));
        // Past the PDF's first bytes: it fails part way through, not at its start.
        auto limit = name == "label.pdf" ? std::make_unique<FileSizeLimit>(2048) : nullptr;
        item("PDF に保存...")->trigger();
        limit.reset();
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].contains("「" + path(name) + "」"), qPrintable(messages_[0]));
        QVERIFY2(messages_[0].contains(cause), qPrintable(messages_[0]));
        QCOMPARE(contents(path("label.pdf")), old);
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"label.pdf"});
        QCOMPARE(control<QLineEdit>("Text2")->text(), typed);
    }
};

VELMORA_TEST_MAIN(LabelMenuTest)
#include "tst_label_menu.moc"
