#pragma once

#include "platform/print/printer.h"

#include <QString>

#include <memory>

namespace platform {

// The default printer of the print module, which is loaded the first time something is printed:
// print support and the print server's client library cost every start of a window otherwise.
// A module that cannot be loaded is a printer Failure like a missing printer, and the next
// print tries again.
class PrintModule final : public Printer {
public:
    explicit PrintModule(QString path);
    ~PrintModule() override;

    // Where the module is installed beside this program.
    static QString installedPath();

    void paintPicture(const QImage& picture, float xTwips, float yTwips) override;
    void endDoc() override;
    QString takeNotice() override;

private:
    Printer& loaded();

    QString path_;
    std::unique_ptr<Printer> printer_;
};

} // namespace platform
