#include "label/form/form1.h"

#include "label/printer/sheet_document.h"
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "label/sheet/stock_sheets.h"
#include "label/sheet_dialog/sheet_print_dialog.h"

#include "platform/draw/pictures.h"
#include "platform/draw/twips.h"
#include "platform/print/module_loader.h"
#include "platform/print/printer.h"
#include "platform/window/clipboard.h"
#include "platform/window/context_menu.h"
#include "platform/window/design.h"
#include "platform/window/runtime.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace label {

namespace {

// One control of the window's design: its place in twips within its container and its tab
// index (-1 for controls that never take the focus).
struct Placed {
    QWidget* widget;
    int tabIndex;
};

// The text box of one text item: its limit comes from the label's table of items.
QLineEdit* makeTextBox(QWidget* frame, const QString& name, int left, int top, int width,
                       int height, TextItem item, const LabelTexts& texts) {
    auto* box = platform::designControl<QLineEdit>(frame, name, left, top, width, height);
    box->setMaxLength(textItems[static_cast<std::size_t>(item)].maxLength);
    box->setText(textOf(texts, item));
    box->setCursorPosition(0);
    return box;
}

// One row a background, in the order of its index: where its option button and its sample
// picture stand in Frame1, in twips, and the colour of its bar, which a screen reader says after
// its number as the user counts.
struct BackgroundRow {
    int optionLeft;
    int pictureTop;
    const char16_t* colour;
};

// Each option button is centred on the picture of its index; Option1(3) stands 15 twips
// further right, as designed.
constexpr auto backgroundRows = std::to_array<BackgroundRow>({
    {285, 225, u"赤"},
    {285, 1095, u"青緑"},
    {285, 1950, u"紫"},
    {300, 2820, u"紺"},
    {285, 3690, u"オリーブ"},
});
static_assert(backgroundRows.size() == label::backgroundCount);

constexpr int pictureLeft = 675;
constexpr int pictureWidth = 4260;
constexpr int pictureHeight = 870;

// The design holds five backgrounds: Frame1 ends 180 twips below the last picture, and
// whatever stands below it, and the tab order after it, moves with a background more or less.
constexpr int designedBackgrounds = 5;
constexpr int designedFrame1Height = 4740;
constexpr int frame1Height = backgroundRows.back().pictureTop + pictureHeight + 180;
constexpr int belowFrame1(int designedTop) {
    return designedTop + frame1Height - designedFrame1Height;
}
constexpr int afterBackgrounds(int designedTabIndex) {
    return designedTabIndex + 2 * (label::backgroundCount - designedBackgrounds);
}

// The canvas is Picture1(5) of the design whatever the number of backgrounds; a sample picture
// past the fifth takes the next index free.
constexpr int canvasIndex = designedBackgrounds;
constexpr int pictureIndex(int background) {
    return background < canvasIndex ? background : background + 1;
}

QString indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// The design order is the stacking order: what is listed first lies in front.
void stackInDesignOrder(const std::vector<Placed>& design) {
    std::for_each(design.rbegin(), design.rend(), [](const Placed& p) { p.widget->raise(); });
}

// Chains the controls that take the focus by tab index and gives the focus to the first of
// them. Without a focus of its own, a window that becomes active hands the focus to the first
// control after it in the toolkit's focus chain, which is the control created first, not the
// first of the tab order: the design lists 「印刷」 first.
void chainTabOrder(std::vector<Placed> design) {
    std::erase_if(design, [](const Placed& p) {
        return p.tabIndex < 0 || p.widget->focusPolicy() == Qt::NoFocus;
    });
    std::sort(design.begin(), design.end(),
              [](const Placed& a, const Placed& b) { return a.tabIndex < b.tabIndex; });
    for (std::size_t i = 1; i < design.size(); ++i) {
        QWidget::setTabOrder(design[i - 1].widget, design[i].widget);
    }
    if (!design.empty()) {
        design.front().widget->setFocus();
    }
}

QString backgroundName(int index) {
    return QStringLiteral("背景 %1（%2）")
        .arg(index + 1)
        .arg(QString::fromUtf16(backgroundRows[static_cast<std::size_t>(index)].colour));
}

// The texts the canvas last drew, for a screen reader to read out; each line as the label
// shows it, without the line break that may end it.
QString describeLabel(const LabelTexts& texts) {
    constexpr std::array<const char16_t*, 4> items{u"数字", u"1行目", u"2行目", u"3行目"};
    QStringList lines;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QString text = texts[i];
        text.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << QStringLiteral("%1：%2").arg(QString::fromUtf16(items[i]), text.trimmed());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Form1::Form1() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    // Sizable, with minimize and close but no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icon/velmora-label-editor.ico")));
    buildDesign();

    ver = menuBar()->addAction(QStringLiteral("バージョン"));
    ver->setObjectName(QStringLiteral("ver"));
    connect(ver, &QAction::triggered, this, platform::handler(this, &Form1::ver_Click));

    placeClientArea();
    buildLabelMenu();

    connect(Command1, &QPushButton::clicked, this, platform::handler(this, &Form1::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, platform::handler(this, &Form1::Command2_Click));
    connect(Command3, &QPushButton::clicked, this, platform::handler(this, &Form1::Command3_Click));
    connect(Command4, &QPushButton::clicked, this, platform::handler(this, &Form1::Command4_Click));
    connect(Command5, &QPushButton::clicked, this, platform::handler(this, &Form1::Command5_Click));
}

// The About dialog has no owner, so it is not a child; it goes when the program ends.
Form1::~Form1() {
    delete about_;
}

// The design, not the window manager, places the client area: the part below the menu bar,
// 9885 x 7215 twips with its corner at (2805, 2100). The menu bar's height follows the font, the
// style and the screen's scale, so it is taken from the laid-out window, and the menu bar goes
// above the designed corner.
void Form1::placeClientArea() {
    const QRect client = platform::twips::rect(2805, 2100, 9885, belowFrame1(7215));
    setGeometry(client);
    layout()->activate();
    const int menuHeight = centralWidget()->y();
    setGeometry(client.adjusted(0, -menuHeight, 0, 0));
}

void Form1::buildDesign() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    QWidget* form = client_;
    const LabelTexts texts = startupTexts();
    std::vector<Placed> design;
    std::vector<Placed> inFrame1;
    auto add = [](std::vector<Placed>& list, QWidget* w, int tab) { list.push_back({w, tab}); };

    Command5 = platform::designControl<QPushButton>(form, "Command5", 5160, 4320, 1545, 720,
                                                    QStringLiteral("印刷"));
    add(design, Command5, afterBackgrounds(25));
    Command4 = platform::designControl<QPushButton>(form, "Command4", 7680, 3480, 1545, 720,
                                                    QStringLiteral("デフォルト"));
    add(design, Command4, afterBackgrounds(24));
    Command3 = platform::designControl<QPushButton>(form, "Command3", 5160, 3480, 1545, 720,
                                                    QStringLiteral("終了"));
    add(design, Command3, afterBackgrounds(23));
    Command2 = platform::designControl<QPushButton>(form, "Command2", 7680, 2640, 1545, 720,
                                                    QStringLiteral("出力"));
    add(design, Command2, afterBackgrounds(22));
    Command1 = platform::designControl<QPushButton>(form, "Command1", 5160, 2640, 1545, 720,
                                                    QStringLiteral("更新"));
    add(design, Command1, afterBackgrounds(21));
    for (QPushButton* button : {Command1, Command2, Command3, Command4, Command5}) {
        button->setAutoDefault(false);
    }

    Frame6 = platform::designControl<QGroupBox>(form, "Frame6", 5040, 0, 4800, 2415,
                                                QStringLiteral("出来上がり"));
    add(design, Frame6, afterBackgrounds(19));
    canvas_ = platform::designControl<platform::PictureBox>(
        Frame6, indexed("Picture1", canvasIndex), 330, 765, pictureWidth, pictureHeight);

    Frame5 = platform::designControl<QGroupBox>(form, "Frame5", 0, belowFrame1(6360), 7905, 765,
                                                QStringLiteral("3行目"));
    add(design, Frame5, afterBackgrounds(17));
    Text4 = makeTextBox(Frame5, "Text4", 165, 315, 7530, 270, TextItem::Line3, texts);
    Frame4 = platform::designControl<QGroupBox>(form, "Frame4", 0, belowFrame1(5640), 7875, 705,
                                                QStringLiteral("2行目"));
    add(design, Frame4, afterBackgrounds(15));
    Text3 = makeTextBox(Frame4, "Text3", 165, 285, 7545, 270, TextItem::Line2, texts);
    Frame3 = platform::designControl<QGroupBox>(form, "Frame3", 1200, belowFrame1(4920), 3300, 690,
                                                QStringLiteral("1行目"));
    add(design, Frame3, afterBackgrounds(13));
    Text2 = makeTextBox(Frame3, "Text2", 165, 270, 2970, 255, TextItem::Line1, texts);
    Frame2 = platform::designControl<QGroupBox>(form, "Frame2", 0, belowFrame1(4800), 1140, 795,
                                                QStringLiteral("数字"));
    add(design, Frame2, afterBackgrounds(11));
    Text1 = makeTextBox(Frame2, "Text1", 195, 255, 705, 450, TextItem::Number, texts);
    QFont numberFont(QStringLiteral("ＭＳ Ｐゴシック"));
    numberFont.setPointSize(18);
    numberFont.setWeight(QFont::Normal);
    Text1->setFont(numberFont);

    Frame1 = platform::designControl<QGroupBox>(form, "Frame1", 0, 0, 5070, frame1Height,
                                                QStringLiteral("背景"));
    add(design, Frame1, 0);
    for (int i = label::backgroundCount - 1; i >= 0; --i) {
        const auto u = static_cast<std::size_t>(i);
        const BackgroundRow& row = backgroundRows[u];
        Option1[u] = platform::designControl<QRadioButton>(
            Frame1, indexed("Option1", i), row.optionLeft, row.pictureTop + 270, 255, 330);
        add(inFrame1, Option1[u], 2 * i + 2);
        // Without a caption of its own a button would be read out by its frame's title alone.
        Option1[u]->setAccessibleName(backgroundName(i));
        Picture1[u] = platform::designControl<platform::PictureBox>(
            Frame1, indexed("Picture1", pictureIndex(i)), pictureLeft, row.pictureTop, pictureWidth,
            pictureHeight);
        Picture1[u]->setAccessibleName(QStringLiteral("背景 %1 の見本").arg(i + 1));
        add(inFrame1, Picture1[u], 2 * i + 1);
        Picture1[u]->setPicture(backgroundPicture(i));
    }
    Option1[0]->setChecked(true);

    platform::PictureBox& canvas = *canvas_;
    canvas.setAccessibleName(QStringLiteral("出来上がり"));
    canvas.setPicture(initialCanvasPicture());
    canvas.canvas().setFontName(QStringLiteral("LCARS"));
    canvas.canvas().setFontSize(9.0F);
    canvas.canvas().setForeColor(palette().color(QPalette::WindowText).rgb());

    stackInDesignOrder(design);
    stackInDesignOrder(inFrame1);
    std::vector<Placed> all = design;
    all.insert(all.end(), inFrame1.begin(), inFrame1.end());
    all.push_back({Text1, afterBackgrounds(12)});
    all.push_back({Text2, afterBackgrounds(14)});
    all.push_back({Text3, afterBackgrounds(16)});
    all.push_back({Text4, afterBackgrounds(18)});
    chainTabOrder(all);
}

void Form1::Load() {
    Koushin();
    setWindowTitle(QStringLiteral("Velmora Label Editor"));
}

void Form1::Koushin() {
    const QImage* background = nullptr;
    for (std::size_t i = 0; i < Option1.size(); ++i) {
        if (Option1[i]->isChecked()) {
            background = &Picture1[i]->picture();
            drawn_.background = static_cast<int>(i);
            break;
        }
    }
    const std::array<QLineEdit*, 4> boxes{Text1, Text2, Text3, Text4};
    drawLabel(canvas_->canvas(), background, [this, &boxes](TextItem item) {
        return textOf(drawn_.texts, item) = boxes[static_cast<std::size_t>(item)]->text();
    });
    canvas_->refresh();
    canvas_->setAccessibleDescription(describeLabel(drawn_.texts));
}

void Form1::Command1_Click() {
    Koushin();
}

void Form1::Command2_Click() {
    CommonDialog1.setFilter(QStringLiteral("ビットマップ (*.BMP)|*.bmp|"));
    CommonDialog1.ShowSave(this);
    const QImage picture = canvas_->image();
    const QString path = CommonDialog1.FileName();
    // A cancelled dialog or an empty name is the user changing their mind, not a file to write.
    if (CommonDialog1.cancelled() || path.isEmpty()) {
        return;
    }
    platform::savePicture(picture, path);
}

void Form1::Command3_Click() {
    platform::Runtime::end();
}

void Form1::Command4_Click() {
    const LabelTexts texts = defaultTexts();
    Text1->setText(textOf(texts, TextItem::Number));
    Text2->setText(textOf(texts, TextItem::Line1));
    Text3->setText(textOf(texts, TextItem::Line2));
    Text4->setText(textOf(texts, TextItem::Line3));
    Koushin();
}

void Form1::Command5_Click() {
    const QImage picture = canvas_->image();
    platform::Printer& printer = platform::Runtime::instance().printer();
    printer.paintPicture(picture, 0.0F, 0.0F);
    printer.endDoc();
}

void Form1::ver_Click() {
    if (about_ == nullptr) {
        about_ = new about::frmAbout([this] { return windowTitle(); });
    }
    about_->Show();
}

// The one addition to the design: a menu on the finished label, for what leaves the window
// as that label. Each item is read out by its caption.
void Form1::buildLabelMenu() {
    labelMenu_ = new QMenu(this);
    labelMenu_->setObjectName(QStringLiteral("labelMenu"));
    labelMenu_->setAccessibleName(QStringLiteral("出来上がり"));
    const auto item = [this](const char* name, const QString& caption, void (Form1::*method)()) {
        QAction* action = labelMenu_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, platform::handler(this, method));
    };
    item("mnuSheetPrint", QStringLiteral("シートに印刷..."), &Form1::openSheetPrint);
    item("mnuCopyPicture", QStringLiteral("画像をコピー"), &Form1::copyPicture);
    item("mnuSavePdf", QStringLiteral("PDF に保存..."), &Form1::savePdf);
    new platform::ContextMenu(canvas_, labelMenu_);
}

void Form1::openSheetPrint() {
    if (sheetDialog_ == nullptr) {
        SheetDialogSetup setup;
        setup.shownLabel = [this] { return drawn_; };
        setup.jobs = std::make_unique<SheetJobs>(platform::installedPrintModulePath());
        sheetDialog_ = new SheetPrintDialog(std::move(setup), this);
    }
    sheetDialog_->reopen();
}

void Form1::copyPicture() {
    platform::copyPicture(canvas_->image());
}

void Form1::savePdf() {
    pdfDialog_.setFilter(QStringLiteral("PDF ファイル (*.PDF)|*.pdf|"));
    pdfDialog_.ShowSave(this);
    const QString path = pdfDialog_.FileName();
    if (pdfDialog_.cancelled() || path.isEmpty()) {
        return;
    }
    // The label alone on a page of its own size, titled by the file's name, as the renderer's
    // --sheet label writes and titles it.
    saveSheetDocument({labelPages(), drawn_, {}, 0, QFileInfo(path).completeBaseName()}, path);
}

} // namespace label
