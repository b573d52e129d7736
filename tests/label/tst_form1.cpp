/*
 * Drives the label editor's window through its widgets, found by object name, and checks its
 * layout, its accessibility tree, its text limits and the label it draws. Tests that need a window
 * open one of their own, change boxes or radio buttons, and then click Command1 to draw the typed
 * texts or Command4 to draw the default ones. The result is read from the picture box Picture1(5)
 * and compared with a bare background, an earlier image or an expected ink area. Changing a
 * control alone must not alter that picture, so a test has to click before it looks for a new
 * drawing. Expected ink areas come from the canvas font's metrics and, for the starting corner,
 * also from the font file itself.
 */
#include "tests/support/font_file.h"
#include "tests/support/velmora_test.h"

#include "label/form/form1.h"
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/twips.h"
#include "platform/window/picturebox.h"
#include "platform/window/runtime.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <memory>

using platform::PictureBox;

namespace {

// The window as the user first sees it.
std::unique_ptr<label::Form1> openForm() {
    // The caller owns the window, so it is destroyed when the test function returns, also when a
    // failed check returns early.
    auto form = std::make_unique<label::Form1>();
    form->Show();
    return form;
}

// Searches the whole tree below the form, so controls inside frames are found without naming the
// frame. A control of another type than T counts as not found. A missing control ends the run
// through qFatal: QVERIFY returns without a value and so cannot be used in a function that must
// return one.
template <class T = QWidget> T* control(const QWidget& form, const QString& name) {
    auto* found = form.findChild<T*>(name);
    if (found == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return found;
}

QLineEdit* textBox(const QWidget& form, int n) {
    return control<QLineEdit>(form, QString("Text%1").arg(n));
}
// Returns a reference to the picture box's image. A test that compares before and after a redraw
// must store a QImage copy, whose pixels stay as they were when the box's picture changes.
const QImage& canvasImage(const QWidget& form) {
    return control<PictureBox>(form, "Picture1(5)")->image();
}
void click(const QWidget& form, const QString& button) {
    control<QPushButton>(form, button)->click();
}
void selectBackground(const QWidget& form, int index) {
    control<QRadioButton>(form, QString("Option1(%1)").arg(index))->click();
}
void setTexts(const QWidget& form, const QStringList& texts) {
    for (int i = 0; i < 4; ++i) {
        textBox(form, i + 1)->setText(texts[i]);
    }
}

QImage background(int index) {
    return label::backgroundPicture(index);
}

// The area a text's glyphs may cover when printed with its cell's top-left at the origin.
QRectF expectedInk(const label::TextItemLayout& layout, const QString& text) {
    // The metrics are taken against a canvas holding a background picture because font sizes in
    // points become pixels through the resolution of the device they are measured for.
    platform::Canvas canvas(background(0));
    canvas.setFontSize(layout.points);
    const QFontMetricsF metrics(canvas.font(), &canvas.image());
    QRectF ink = metrics.tightBoundingRect(text);
    // tightBoundingRect measures from the baseline, with negative y above it, while the layout
    // gives the top of the text cell. Adding one ascent moves the baseline below that top. The
    // layout is in twips, 15 to the pixel: an origin of 1000,160 becomes 66.67,10.67 before the
    // ascent is added.
    ink.translate(layout.x / 15.0, layout.y / 15.0 + metrics.ascent());
    return ink;
}

// What a screen reader learns of a control, read through the window's accessibility tree.
struct Accessible {
    QAccessible::Role role;
    QString name;
    QString description;
};

// Walks the tree with a list used as a stack. Nodes without an object name are left out of the
// result, but their children are still visited, so a named control below an unnamed node is found.
// Names are the keys, so of two nodes with the same name the one visited later stays.
QHash<QString, Accessible> accessibilityTree(QWidget& window) {
    QHash<QString, Accessible> found;
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(&window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeLast();
        if (node->object() != nullptr && !node->object()->objectName().isEmpty()) {
            found.insert(node->object()->objectName(), {node->role(), node->text(QAccessible::Name),
                                                        node->text(QAccessible::Description)});
        }
        for (int i = 0; i < node->childCount(); ++i) {
            pending << node->child(i);
        }
    }
    return found;
}

// Records the caption at the moment the window is first shown.
struct ShowCaption : QObject {
    QString caption;
    // An event filter runs before the window handles the event itself, so this is the title in
    // force when the showing begins. Once a caption is stored, later show events leave it alone.
    // Returning false lets the event go on to the window. The cast relies on the filter being
    // installed on widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && caption.isEmpty()) {
            caption = static_cast<QWidget*>(watched)->windowTitle();
        }
        return false;
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot of the same name without that ending. A failed QVERIFY or QCOMPARE returns from the
// function at once, so anything that must be undone has to be undone before the first check.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheStartupLabelAlreadyDrawn() {
        // Built here and not through openForm, because the filter has to be in place before Show
        // and the title has to be read before it too.
        label::Form1 form;
        ShowCaption seen;
        form.installEventFilter(&seen);
        QCOMPARE(form.windowTitle(), QString("Form1"));
        form.Show();
        QCOMPARE(seen.caption, QString("Velmora Label Editor"));
        QVERIFY(control<QRadioButton>(form, "Option1(0)")->isChecked());
        for (int i = 1; i < 5; ++i) {
            QVERIFY(!control<QRadioButton>(form, QString("Option1(%1)").arg(i))->isChecked());
        }
        // Drawn on background 0: its bar colour stays below the texts.
        QCOMPARE(canvasImage(form).pixel(150, 53), background(0).pixel(150, 53));
        // Together with the pixel check above, this tells a drawn label from a bare background:
        // the colour proves which background was used, and the difference proves that texts were
        // put on it.
        QVERIFY(!velmora_test::samePixels(canvasImage(form), background(0)));
    }

    void windowIsPlacedAndSizedByItsDesign() {
        auto form = openForm();
        const QWidget* client = form->findChild<QWidget*>("client");
        QCOMPARE(client->size(), QSize(659, 481));
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(187, 140));
        // The menu bar lies above the designed corner, and the window ends with the client area.
        QCOMPARE(form->menuBar()->geometry().bottom() + 1, client->y());
        // QRect::bottom is the last row inside the rectangle, hence the minus one: a client area
        // starting at row 140 and 481 rows high ends at row 620. Any space left below the client
        // area would make the window end lower.
        QCOMPARE(form->geometry().bottom(), 140 + 481 - 1);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
        const QList<QAction*> menu = form->menuBar()->actions();
        QCOMPARE(menu.size(), 1);
        QCOMPARE(menu[0]->objectName(), QString("ver"));
        QCOMPARE(menu[0]->text(), QString("バージョン"));
        // The entry has no menu of its own, so it acts directly from the bar and opens no list.
        QVERIFY(menu[0]->menu() == nullptr);
    }

    // The menu bar's height follows its font; the client area stays where it was designed.
    void clientAreaStaysAtItsCornerWhateverTheMenuBarsHeight_data() {
        QTest::addColumn<int>("menuPoints");
        QTest::newRow("small") << 6;
        QTest::newRow("large") << 28;
    }
    void clientAreaStaysAtItsCornerWhateverTheMenuBarsHeight() {
        QFETCH(int, menuPoints);
        // The font is set for all menu bars of the application, so it is put back as soon as the
        // window is open and before any check can return early. Otherwise the tests that follow
        // would open with this font.
        const QFont saved = QApplication::font("QMenuBar");
        QFont menuFont = saved;
        menuFont.setPointSize(menuPoints);
        QApplication::setFont(menuFont, "QMenuBar");
        auto form = openForm();
        QApplication::setFont(saved, "QMenuBar");
        const int menuHeight = form->menuBar()->height();
        // Proves that the font really changed the bar: under 20 pixels for the 6 point row, over
        // 30 for the 28 point row. Without this the position checks below could pass with a bar of
        // ordinary height.
        QVERIFY2(menuPoints < 10 ? menuHeight < 20 : menuHeight > 30,
                 qPrintable(QString::number(menuHeight)));
        const QWidget* client = form->findChild<QWidget*>("client");
        QCOMPARE(client->mapToGlobal(QPoint(0, 0)), QPoint(187, 140));
        QCOMPARE(client->size(), QSize(659, 481));
    }

    void resizingMovesNothing() {
        auto form = openForm();
        QList<QRect> before;
        // Takes in the controls inside the frames as well as the frames. A geometry is relative to
        // the parent, so a frame that moved shows up in its own entry and not in those of its
        // children.
        const QList<QWidget*> controls =
            form->findChild<QWidget*>("client")->findChildren<QWidget*>();
        for (const QWidget* w : controls) {
            before << w->geometry();
        }
        // One size larger than the design, one too small to show it all, and one near it. Checking
        // the size after the events are processed makes sure the window accepted it, so that
        // unmoved controls mean something.
        for (const QSize size : {QSize(1000, 800), QSize(200, 150), QSize(659, 503)}) {
            form->resize(size);
            QCoreApplication::processEvents();
            QCOMPARE(form->size(), size);
        }
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QCOMPARE(controls[i]->geometry(), before[i]);
        }
    }

    void controlsFollowTheDesign_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("maxLength");
        const QString form = "client";
        // The QRect only carries four numbers in twips: x, y, width and height. At 15 twips to the
        // pixel Command5, {5160, 4320, 1545, 720}, lies at 344,288 and measures 103 by 48. The
        // caption stands for the title of a frame or the text of a box too, and the limit of -1 is
        // for controls that are not text boxes.
        auto row = [](const char* name, const QString& container, QRect twips,
                      const QString& caption = {}, int maxLength = -1) {
            QTest::newRow(name) << QString(name) << container << twips << caption << maxLength;
        };
        row("Command5", form, {5160, 4320, 1545, 720}, "印刷");
        row("Command4", form, {7680, 3480, 1545, 720}, "デフォルト");
        row("Command3", form, {5160, 3480, 1545, 720}, "終了");
        row("Command2", form, {7680, 2640, 1545, 720}, "出力");
        row("Command1", form, {5160, 2640, 1545, 720}, "更新");
        row("Frame6", form, {5040, 0, 4800, 2415}, "出来上がり");
        row("Picture1(5)", "Frame6", {330, 765, 4260, 870});
        row("Frame5", form, {0, 6360, 7905, 765}, "3行目");
        row("Text4", "Frame5", {165, 315, 7530, 270},
            "TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM.\r\n", 75);
        row("Frame4", form, {0, 5640, 7875, 705}, "2行目");
        row("Text3", "Frame4", {165, 285, 7545, 270},
            "CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY APPEAR TO BE. A STITCH IN", 75);
        row("Frame3", form, {1200, 4920, 3300, 690}, "1行目");
        row("Text2", "Frame3", {165, 270, 2970, 255}, "AUXILIARY SYSTEMS 32-2398", 30);
        row("Frame2", form, {0, 4800, 1140, 795}, "数字");
        row("Text1", "Frame2", {195, 255, 705, 450}, "954", 3);
        row("Frame1", form, {0, 0, 5070, 4740}, "背景");
        row("Option1(4)", "Frame1", {285, 3960, 255, 330}, "");
        row("Picture1(4)", "Frame1", {675, 3690, 4260, 870});
        row("Option1(3)", "Frame1", {300, 3090, 255, 330}, "");
        row("Picture1(3)", "Frame1", {675, 2820, 4260, 870});
        row("Option1(2)", "Frame1", {285, 2220, 255, 330}, "");
        row("Picture1(2)", "Frame1", {675, 1950, 4260, 870});
        row("Option1(1)", "Frame1", {285, 1365, 255, 330}, "");
        row("Picture1(1)", "Frame1", {675, 1095, 4260, 870});
        row("Option1(0)", "Frame1", {285, 495, 255, 330}, "");
        row("Picture1(0)", "Frame1", {675, 225, 4260, 870});
    }
    void controlsFollowTheDesign() {
        QFETCH(QString, name);
        QFETCH(QString, container);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        QFETCH(int, maxLength);
        auto form = openForm();
        QWidget* widget = control(*form, name);
        // The position is relative to the container, so the parent has to be right for the
        // geometry to mean the same place.
        QCOMPARE(widget->parentWidget()->objectName(), container);
        QCOMPARE(widget->geometry(),
                 platform::twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
        // Radio buttons are abstract buttons too, so their empty captions are checked here. A
        // control that matches none of the three types, such as a picture box, is checked for its
        // parent and geometry only.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), caption);
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            QCOMPARE(frame->title(), caption);
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            QCOMPARE(box->text(), caption);
            QCOMPARE(box->maxLength(), maxLength);
        }
    }

    void stackingAndTabOrderFollowTheDesign() {
        auto form = openForm();
        // What the design lists first lies in front: Frame6 covers Frame1's right edge,
        // Picture1(2) the bottom of Picture1(1).
        const QWidget* client = form->findChild<QWidget*>("client");
        // The point lies where two frames overlap: Frame1 reaches to 5070 twips and Frame6 begins
        // at 5040, so 5055 is inside both. childAt gives the one in front.
        QCOMPARE(client->childAt(platform::twips::rect(5055, 100, 15, 15).topLeft()),
                 static_cast<QWidget*>(control(*form, "Frame6")));
        auto* frame1 = control(*form, "Frame1");
        // Picture1(1) starts at 1095 twips, row 73, and is 58 rows high, so its last row is 130.
        // Picture1(2) starts at 1950 twips, which is row 130 as well. The probe hits that one
        // shared row.
        QCOMPARE(frame1->childAt(platform::twips::rect(1000, 1950, 15, 15).topLeft()),
                 static_cast<QWidget*>(control(*form, "Picture1(2)")));

        const QStringList expected = {"Option1(0)", "Option1(1)", "Option1(2)", "Option1(3)",
                                      "Option1(4)", "Text1",      "Text2",      "Text3",
                                      "Text4",      "Command1",   "Command2",   "Command3",
                                      "Command4",   "Command5"};
        QStringList chain;
        QWidget* w = control(*form, "Option1(0)");
        // The focus chain holds every widget of the window, labels and containers included, so
        // those that take no focus are stepped over. The inner loop moves on at least once, or the
        // same control would be listed again. The chain is a ring with focusable controls in it,
        // so the search ends.
        for (int i = 0; i < expected.size(); ++i) {
            chain << w->objectName();
            do {
                w = w->nextInFocusChain();
            } while (w->focusPolicy() == Qt::NoFocus);
        }
        QCOMPARE(chain, expected);
        QCOMPARE(control<QLineEdit>(*form, "Text1")->font().pointSize(), 18);
    }

    void screenReaderTellsEveryControlApart() {
        auto form = openForm();
        const QHash<QString, Accessible> tree = accessibilityTree(*form);
        const QStringList design = {
            "Command1",    "Command2",   "Command3",    "Command4",    "Command5",    "Frame1",
            "Frame2",      "Frame3",     "Frame4",      "Frame5",      "Frame6",      "Text1",
            "Text2",       "Text3",      "Text4",       "Option1(0)",  "Option1(1)",  "Option1(2)",
            "Option1(3)",  "Option1(4)", "Picture1(0)", "Picture1(1)", "Picture1(2)", "Picture1(3)",
            "Picture1(4)", "Picture1(5)"};
        // Role and name together must be unique, because these are what a screen reader has to
        // tell two controls apart by.
        QSet<QPair<int, QString>> seen;
        for (const QString& control : design) {
            QVERIFY2(tree.contains(control), qPrintable(control + " is not in the tree"));
            const Accessible& a = tree[control];
            QVERIFY2(!a.name.isEmpty(), qPrintable(control));
            // A frame and the one box inside it may share a caption; their roles tell them apart.
            QVERIFY2(!seen.contains({a.role, a.name}), qPrintable(control + ": " + a.name));
            seen.insert({a.role, a.name});
        }
        const QStringList colours = {"赤", "青緑", "紫", "紺", "オリーブ"};
        for (int i = 0; i < 5; ++i) {
            // Indexes count from 0 but the spoken numbers from 1, so Option1(0) is called
            // background 1 and carries the first colour.
            QCOMPARE(tree[QString("Option1(%1)").arg(i)].name,
                     QString("背景 %1（%2）").arg(i + 1).arg(colours[i]));
            QCOMPARE(tree[QString("Picture1(%1)").arg(i)].name,
                     QString("背景 %1 の見本").arg(i + 1));
        }
        QCOMPARE(tree["Picture1(5)"].name, QString("出来上がり"));
        QCOMPARE(tree["Picture1(5)"].role, QAccessible::Graphic);
        QCOMPARE(tree["Picture1(0)"].role, QAccessible::Graphic);
        QCOMPARE(tree["Command5"].name, QString("印刷"));
        // The box has no caption of its own; the name expected here is the caption of Frame3,
        // which surrounds it.
        QCOMPARE(tree["Text2"].name, QString("1行目"));
    }

    void canvasDescriptionIsTheLabelLastDrawn() {
        auto form = openForm();
        // Reads the tree afresh on each call, so every comparison sees the description as it is at
        // that moment.
        auto description = [&form] { return accessibilityTree(*form)["Picture1(5)"].description; };
        QCOMPARE(description(),
                 QString("数字：954\n"
                         "1行目：AUXILIARY SYSTEMS 32-2398\n"
                         "2行目：CAUTION: OBJECTS IN MIRROR ARE CLOSER THAN THEY "
                         "APPEAR TO BE. A STITCH IN\n"
                         "3行目：TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."));
        // The boxes now differ from the drawing. The description must still begin with the old
        // number until Command1 draws the new texts, and an empty line must then keep its heading.
        setTexts(*form, {"7", "", "B", "C"});
        const QString before = description();
        QVERIFY(before.startsWith("数字：954\n"));
        click(*form, "Command1");
        QCOMPARE(description(), QString("数字：7\n1行目：\n2行目：B\n3行目：C"));
    }

    void fullBoxesRefuseMoreTypedOrPastedText_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("limit");
        QTest::newRow("number") << 1 << 3;
        QTest::newRow("line 1") << 2 << 30;
        QTest::newRow("line 2") << 3 << 75;
        QTest::newRow("line 3") << 4 << 75;
    }
    void fullBoxesRefuseMoreTypedOrPastedText() {
        QFETCH(int, box);
        QFETCH(int, limit);
        auto form = openForm();
        QLineEdit* edit = textBox(*form, box);
        edit->clear();
        edit->setFocus();
        // Typing and pasting are tried separately because they reach the box in different ways:
        // single keys past the limit are dropped one by one, while a pasted text is cut in one go.
        // For the number box, eight characters are offered and three stay.
        QTest::keyClicks(edit, QString(limit + 5, 'X'));
        QCOMPARE(edit->text(), QString(limit, 'X'));
        edit->clear();
        QApplication::clipboard()->setText(QString(limit + 5, 'Y'));
        edit->paste();
        QCOMPARE(edit->text().size(), limit);
    }

    void lineThreeStartsWithCrLfAndDefaultDropsIt() {
        auto form = openForm();
        QLineEdit* line3 = textBox(*form, 4);
        // The 56 characters are the 54 of the sentence and the CR LF after it. Command4 puts in
        // the sentence alone, and the unchanged picture shows that the line break leaves no ink.
        QCOMPARE(line3->text().size(), 56);
        QVERIFY(line3->text().endsWith("\r\n"));
        const QImage atStartup = canvasImage(*form);
        click(*form, "Command4");
        QCOMPARE(line3->text().size(), 54);
        QVERIFY(velmora_test::samePixels(canvasImage(*form), atStartup));
    }

    void redrawLeavesNoTraceAndRepeatsExactly() {
        auto form = openForm();
        // A wide text followed by a narrow one would leave parts of the wide one standing if the
        // background were not drawn anew. Repeating the same drawing catches a subtler case:
        // antialiased edges painted twice over each other become denser.
        textBox(*form, 2)->setText("WWWWWWWWWWWWWWWWWWWW");
        click(*form, "Command1");
        textBox(*form, 2)->setText("I");
        click(*form, "Command1");
        const QImage first = canvasImage(*form);
        click(*form, "Command1");
        QVERIFY(velmora_test::samePixels(canvasImage(*form), first));

        // The same text in a window that never held the wide one must give the same pixels, so the
        // result depends on the current texts and not on what was drawn before.
        auto fresh = openForm();
        textBox(*fresh, 2)->setText("I");
        click(*fresh, "Command1");
        QVERIFY(velmora_test::samePixels(canvasImage(*fresh), first));
    }

    void emptyTextsShowTheBareBackground() {
        auto form = openForm();
        selectBackground(*form, 2);
        setTexts(*form, {"", "", "", ""});
        click(*form, "Command1");
        QVERIFY(velmora_test::samePixels(canvasImage(*form), background(2)));
    }

    void longLineIsClippedAtTheRightEdgeAndNeverWraps() {
        auto form = openForm();
        setTexts(*form, {"", QString(30, 'W'), "", ""});
        click(*form, "Command1");
        const QImage& canvas = canvasImage(*form);
        QCOMPARE(canvas.size(), QSize(284, 58));
        const QRect ink = velmora_test::changedArea(canvas, background(0));
        QCOMPARE(ink.right(), 283);
        const QRectF line1 = expectedInk(label::textItems[1], "W");
        QVERIFY2(ink.bottom() <= line1.bottom() + 1, qPrintable(QString::number(ink.bottom())));
    }

    // Where each text's ink begins, from the design's origin in twips and the face's own
    // metrics read from its font file: the cell's top-left corner at the origin, the baseline
    // one ascent below it, the first glyph's left bearing and the tallest glyph's top.
    void eachTextStartsAtItsOrigin_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("originTwips");
        QTest::addColumn<float>("points");
        QTest::newRow("number") << 0 << "954" << QPointF(180, 160) << 28.0F;
        QTest::newRow("line 1") << 1 << "AUXILIARY SYSTEMS" << QPointF(1000, 160) << 12.0F;
        QTest::newRow("line 2") << 2 << "CAUTION: OBJECTS" << QPointF(1000, 400) << 7.0F;
        QTest::newRow("line 3") << 3 << "TIME SAVES NINE." << QPointF(1000, 550) << 7.0F;
    }
    void eachTextStartsAtItsOrigin() {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QPointF, originTwips);
        QFETCH(float, points);
        auto form = openForm();
        // The other three texts stay empty so that the changed area of the canvas belongs to the
        // tested one alone.
        QStringList texts = {"", "", "", ""};
        texts[item] = text;
        setTexts(*form, texts);
        click(*form, "Command1");
        const QRect ink = velmora_test::changedArea(canvasImage(*form), background(0));

        const velmora_test::FontFile face(platform::Runtime::labelFontFamily());
        const velmora_test::GlyphBox glyphs = face.textBox(text);
        // Turns the font file's own units into pixels at this size. Font coordinates grow upwards
        // and image rows downwards, so the distance from the top of the cell to the tallest glyph
        // is the ascent minus yMax.
        const double scale = velmora_test::pixelsPerEm(points) / face.unitsPerEm();
        const QPointF corner(originTwips.x() / 15 + glyphs.xMin * scale,
                             originTwips.y() / 15 + (face.ascent() - glyphs.yMax) * scale);
        // A second estimate, from the canvas's font, is used for the right and bottom edges.
        // expectedInk reads only the size and the origin of this layout, so the last value has no
        // influence.
        const QRectF measured = expectedInk(
            {label::TextItem(item), points, float(originTwips.x()), float(originTwips.y()), 0},
            text);
        const QString detail = QString("ink %1,%2 %3x%4; from the font file %5,%6; measured "
                                       "with the canvas's font %7,%8 %9x%10")
                                   .arg(ink.x())
                                   .arg(ink.y())
                                   .arg(ink.width())
                                   .arg(ink.height())
                                   .arg(corner.x())
                                   .arg(corner.y())
                                   .arg(measured.x())
                                   .arg(measured.y())
                                   .arg(measured.width())
                                   .arg(measured.height());
        // Glyphs are drawn at whole pixels, the baseline at the nearest one and the origin at
        // the one to its left; so the exact edge lies in the first inked row give or take half
        // a pixel, and in the first inked column or the next. Two pixels off is always a fault.
        QVERIFY2(ink.left() <= corner.x() && corner.x() < ink.left() + 2, qPrintable(detail));
        // With the first inked row at 12, for example, an exact top from 11.5 up to but not
        // including 13.5 is accepted.
        QVERIFY2(ink.top() - 0.5 <= corner.y() && corner.y() < ink.top() + 1.5, qPrintable(detail));
        const auto near = [](double a, double b) { return std::abs(a - b) <= 2.0; };
        // QRect::right is the last column inside, while the measured rectangle ends at its outer
        // edge, so one is added before the two are compared. The same holds for the bottom.
        QVERIFY2(near(ink.right() + 1, measured.right()), qPrintable(detail));
        QVERIFY2(near(ink.bottom() + 1, measured.bottom()), qPrintable(detail));
    }

    // White text over the bar: each pixel the text touches is the bar's colour moved towards
    // white by one coverage for all three channels, and the pixels the glyphs cover fully are
    // white itself.
    void textIsWhiteBlendedOverTheBackground() {
        auto form = openForm();
        // Both pictures are brought to one format so that equal colours compare equal as whole
        // pixel values.
        const QImage label = canvasImage(*form).convertToFormat(QImage::Format_RGB32);
        const QImage bare = background(0).convertToFormat(QImage::Format_RGB32);
        int white = 0;
        int touched = 0;
        for (int y = 0; y < label.height(); ++y) {
            for (int x = 0; x < label.width(); ++x) {
                const QRgb drawn = label.pixel(x, y);
                const QRgb ground = bare.pixel(x, y);
                if (drawn == ground) {
                    continue;
                }
                ++touched;
                white += drawn == qRgb(255, 255, 255) ? 1 : 0;
                // Coverage per channel; channels already near white tell too little.
                double low = 1;
                double high = 0;
                const int channels[3][2] = {{qRed(drawn), qRed(ground)},
                                            {qGreen(drawn), qGreen(ground)},
                                            {qBlue(drawn), qBlue(ground)}};
                for (const auto& [value, under] : channels) {
                    const int room = 255 - under;
                    // Over a channel of 55 there is room for 200 levels, so a drawn 155 means a
                    // coverage of 0.5; another channel at 155 must then read 205. With at least 32
                    // levels of room, an error of one level shifts the coverage by at most 1/32,
                    // about 0.031, which stays inside the allowed spread of 0.04.
                    if (room >= 32) {
                        const double coverage = (value - under) / double(room);
                        low = std::min(low, coverage);
                        high = std::max(high, coverage);
                    }
                }
                QVERIFY2(low >= -0.01 && high <= 1.01 && high - low <= 0.04,
                         qPrintable(QString("pixel %1,%2 is #%3 over #%4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(drawn & 0xFFFFFF, 6, 16, QChar('0'))
                                        .arg(ground & 0xFFFFFF, 6, 16, QChar('0'))));
            }
        }
        // Without a touched pixel the loop would have checked nothing and still passed.
        QVERIFY(touched > 0);
        QVERIFY2(white > 0, "no pixel of the texts is pure white");
    }

    void defaultTextsFitTheirRoomOnTheBar() {
        // The number ends before stripe 1; each line before the bar's rounded end on the
        // rows its em covers.
        constexpr double room[] = {52, 277, 283, 278};
        for (const label::TextItemLayout& layout : label::textItems) {
            const QString text = label::textOf(label::defaultTexts(), layout.item);
            const QRectF ink = expectedInk(layout, text);
            QVERIFY2(ink.right() <= room[static_cast<std::size_t>(layout.item)], qPrintable(text));
        }
    }

    void choosingOrTypingChangesNothingUntilRedrawn() {
        auto form = openForm();
        const QImage before = canvasImage(*form);
        selectBackground(*form, 4);
        // Keys a user would press in each box: the full number box first loses a character.
        for (int box = 1; box <= 4; ++box) {
            QLineEdit* edit = textBox(*form, box);
            const QString old = edit->text();
            edit->setFocus();
            // Puts the cursor at the end without selecting, so that the key adds to the text and
            // does not replace it.
            edit->end(false);
            // The number box holds three characters, its limit, and would refuse another. 954
            // becomes 95 and then 957.
            if (box == 1) {
                QTest::keyClick(edit, Qt::Key_Backspace);
            }
            QTest::keyClicks(edit, "7");
            QCoreApplication::processEvents();
            // Makes sure the key arrived; an unchanged canvas after a lost key would prove
            // nothing.
            QVERIFY2(edit->text() != old, qPrintable(edit->objectName() + " took no key"));
            QVERIFY2(velmora_test::samePixels(canvasImage(*form), before),
                     qPrintable("typing into " + edit->objectName() + " redrew the label"));
        }
        click(*form, "Command1");
        // This pixel lies on the bar below the texts, so its colour tells which background is
        // drawn. Only now does the choice made at the start take effect.
        QCOMPARE(canvasImage(*form).pixel(150, 53), background(4).pixel(150, 53));
    }

    void defaultDrawsOnTheSelectedBackground() {
        auto form = openForm();
        selectBackground(*form, 3);
        // Texts unlike the defaults, so that finding the default sentence in the last box
        // afterwards shows Command4 replaced them. The chosen background must survive that click.
        setTexts(*form, {"1", "2", "3", "4"});
        click(*form, "Command4");
        QVERIFY(control<QRadioButton>(*form, "Option1(3)")->isChecked());
        QCOMPARE(textBox(*form, 4)->text(),
                 QString("TIME SAVES NINE. IN SPACE, NO ONE CAN HEAR YOU SCREAM."));
        QCOMPARE(canvasImage(*form).pixel(150, 53), background(3).pixel(150, 53));
    }

    void backgroundBoxesStayBareAfterAnyDrawing() {
        auto form = openForm();
        // Goes through all five backgrounds, out of order, and draws 2 twice in a row. Even
        // indexes draw the typed texts and odd ones the defaults, so both buttons get the chance
        // to paint on a sample picture by mistake.
        for (int i : {1, 4, 0, 3, 2, 2}) {
            selectBackground(*form, i);
            click(*form, i % 2 == 0 ? "Command1" : "Command4");
        }
        for (int i = 0; i < label::backgroundCount; ++i) {
            const auto* box = control<PictureBox>(*form, QString("Picture1(%1)").arg(i));
            QVERIFY(velmora_test::samePixels(box->image(), background(i)));
            QCOMPARE(box->size(), platform::twips::rect(0, 0, 4260, 870).size());
        }
    }
};

VELMORA_TEST_MAIN(Form1Test)
#include "tst_form1.moc"
