#pragma once

#include "platform/window/form.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

namespace platform {
class CommandButton;
class FixedLabel;
class LineControl;
} // namespace platform

namespace about {

// The About dialog: the program's title, version, description and notice beside its icon, and
// a button that starts the system-information program. Modeless and without owner; closing it
// destroys it, so the next Show builds it afresh.
class frmAbout : public platform::Form<QDialog> {
    Q_OBJECT

public:
    // mainCaption reads the main window's caption, which the dialog's texts are made from.
    explicit frmAbout(std::function<QString()> mainCaption);

protected:
    void Load() override;

private:
    void buildDesign();
    void StartSysInfo();

    void cmdOK_Click();
    void cmdSysInfo_Click();

    std::function<QString()> mainCaption_;
    QLabel* picIcon = nullptr;
    platform::CommandButton* cmdOK = nullptr;
    platform::CommandButton* cmdSysInfo = nullptr;
    platform::FixedLabel* lblDescription = nullptr;
    platform::FixedLabel* lblTitle = nullptr;
    platform::FixedLabel* lblVersion = nullptr;
    platform::FixedLabel* lblDisclaimer = nullptr;
    std::array<platform::LineControl*, 2> Line1{};
};

} // namespace about
