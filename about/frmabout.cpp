/*
 * Builds and fills the About dialog. The constructor fixes the window's flags and size, has
 * buildDesign create the controls, and only then connects the two buttons, since their pointers
 * are null until that point. Load replaces the placeholder captions with texts made from the main
 * window's caption, the version numbers and the credits. OK closes the dialog, while the other
 * button looks up the system-information program and launches it, falling back to a message if an
 * exception is thrown on the way.
 */
#include "about/frmabout.h"

#include "about/about_credits.h"
#include "about/system_information.h"

#include "platform/base/version.h"
#include "platform/draw/twips.h"
#include "platform/window/controls.h"
#include "platform/window/design.h"
#include "platform/window/runtime.h"
#include "platform/window/shell.h"

#include <QLabel>
#include <QPushButton>

namespace about {

namespace {

platform::FixedLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, int width,
                                int height, const QString& caption, bool blackText) {
    auto* label =
        platform::designControl<platform::FixedLabel>(parent, name, left, top, width, height);
    label->setCaption(caption);
    if (blackText) {
        // The palette is changed in a copy and set back, since palette() gives only a const
        // reference. Without blackText the label keeps the text colour it already has.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    return label;
}

const QString crlf = QStringLiteral("\r\n");

} // namespace

// The function is kept, not its result, so Load reads the caption as it stands at that moment. It
// must be callable: an empty std::function would throw there.
frmAbout::frmAbout(std::function<QString()> mainCaption) : mainCaption_(std::move(mainCaption)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    // Closing deletes the object, so it has to be created with new, and a pointer to it is dead
    // once the close has been processed.
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed dialog border: a close box, nothing to minimise or maximise. A tool window keeps
    // it off the taskbar; it still keeps the program running while it is open.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Set by hand because Qt's default for this attribute does not cover tool windows.
    setAttribute(Qt::WA_QuitOnClose, true);
    setSizeGripEnabled(false);
    // Twips are 1/1440 inch: at 96 dpi 15 of them make a pixel, so the client area is 233 by 219
    // pixels.
    const QRect client = platform::twips::rect(2340, 1935, 3495, 3285);
    setGeometry(client);
    setFixedSize(client.size());
    buildDesign();
    connect(cmdOK, &QPushButton::clicked, this, platform::handler(this, &frmAbout::cmdOK_Click));
    connect(cmdSysInfo, &QPushButton::clicked, this,
            platform::handler(this, &frmAbout::cmdSysInfo_Click));
}

void frmAbout::buildDesign() {
    picIcon = platform::designControl<QLabel>(this, "picIcon", 120, 0, 540, 540);
    picIcon->setPixmap(QPixmap(QStringLiteral(":/icon/velmora-label-editor.ico")));
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setAlignment(Qt::AlignCenter);

    cmdOK = platform::designControl<platform::CommandButton>(this, "cmdOK", 120, 960, 780, 345,
                                                             QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdSysInfo = platform::designControl<platform::CommandButton>(
        this, "cmdSysInfo", 120, 1440, 780, 465, QStringLiteral("ｼｽﾃﾑ情報(&S)..."));
    lblDescription = makeLabel(this, "lblDescription", 960, 885, 2445, 1170,
                               QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの説明"), true);
    lblTitle =
        makeLabel(this, "lblTitle", 930, 120, 2445, 240, QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ"), true);
    lblVersion =
        makeLabel(this, "lblVersion", 930, 540, 2445, 225, QStringLiteral("ﾊﾞｰｼﾞｮﾝ"), false);
    lblDisclaimer =
        makeLabel(this, "lblDisclaimer", 135, 2385, 3300, 825, QStringLiteral("警告: ..."), true);

    // An etched separator: grey, with a white line of 2 pixels below it, both running past the
    // right edge of the dialog.
    Line1[1] = platform::designControl<platform::LineControl>(this, "Line1(1)", -30, 2205, 5564, 15,
                                                              QColor(0x80, 0x80, 0x80));
    // Starts where the grey line ends: 2205 + 15 = 2220.
    Line1[0] = platform::designControl<platform::LineControl>(this, "Line1(0)", -15, 2220, 5549, 30,
                                                              QColor(Qt::white));

    // Both buttons must exist by now; Tab goes from OK to the system-information button.
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();
}

void frmAbout::Load() {
    setWindowTitle(mainCaption_() + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    // The numbers fill the places in order: 1, 2 and 3 give "ﾊﾞｰｼﾞｮﾝ 1.2.3".
    lblVersion->setCaption(QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3")
                               .arg(platform::version::major)
                               .arg(platform::version::minor)
                               .arg(platform::version::revision));
    lblTitle->setCaption(mainCaption_());
    lblDescription->setCaption(QStringLiteral("これはVelmoraに出てくるラベルを作成するソフトです"));
    // Four lines in one caption, the heading and three credits. The credits are decoded as UTF-8,
    // so their constants must be stored in that encoding.
    lblDisclaimer->setCaption(QStringLiteral("警告") + crlf + QString::fromUtf8(credits::line) +
                              crlf + QString::fromUtf8(credits::web) + crlf +
                              QString::fromUtf8(credits::email));
}

void frmAbout::cmdOK_Click() {
    close();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    try {
        // Lookup and launch share the try block because the lookup can throw too, for instance on
        // a registry value of 0 bytes. The return keeps the message below for the case of an
        // exception.
        platform::shell(systemInformationPath(platform::Runtime::instance().registry()));
        return;
    } catch (...) {
        // Whatever failed, the user gets the one message below.
    }
    platform::Runtime::instance().messageBox().show(
        QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"), this);
}

} // namespace about
