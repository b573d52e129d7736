#pragma once

#include "about/frmabout.h"
#include "label/render/drawn_label.h"
#include "label/render/label_layout.h"
#include "platform/window/commondialog.h"
#include "platform/window/form.h"
#include "platform/window/picturebox.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace label {

class SheetPrintDialog;

// The main window: five backgrounds to choose from, the four texts of the label, the canvas
// that shows the finished label and the commands that draw, save and print it.
class Form1 : public platform::Form<QMainWindow> {
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    // The label the canvas shows, as Koushin last drew it.
    const DrawnLabel& drawnLabel() const { return drawn_; }

protected:
    void Load() override;

private:
    void buildDesign();
    void placeClientArea();
    void Koushin();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void ver_Click();

    // The finished label's context menu.
    void buildLabelMenu();
    void openSheetPrint();
    void copyPicture();
    void savePdf();

    QWidget* client_ = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    // One option button and one sample picture box a background, and the canvas, Picture1(5).
    std::array<QRadioButton*, label::backgroundCount> Option1{};
    std::array<platform::PictureBox*, label::backgroundCount> Picture1{};
    platform::PictureBox* canvas_ = nullptr;
    QAction* ver = nullptr;
    platform::CommonDialog CommonDialog1;
    // The label the canvas shows: the background and the texts exactly as Koushin last drew
    // them, for whatever draws that label again as shapes.
    DrawnLabel drawn_;
    QMenu* labelMenu_ = nullptr;
    // Its own, so that 出力 keeps opening on the last bitmap's name.
    platform::CommonDialog pdfDialog_;
    // The one instance of the About dialog; null once it has been closed.
    QPointer<about::frmAbout> about_;
    // The one instance of the sheet print dialog, made on first use; it closes with the window.
    QPointer<SheetPrintDialog> sheetDialog_;
};

} // namespace label
