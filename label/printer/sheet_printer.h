#pragma once

#include "platform/print/print_jobs.h"
#include "platform/print/printer.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace label {

// The editor's default printer: the default queue of the print server, on its own paper. Each
// document is drawn by the sheet writer, a picture at its natural size at the page's printable
// corner, and streamed into a job through the print module's jobs, which is loaded the first
// time something is printed (print support and the print server's client library cost every
// start of a window otherwise). A module that cannot be loaded is a printer Failure like a
// missing printer, and the next print tries again.
class SheetPrinter final : public platform::Printer {
public:
    explicit SheetPrinter(QString modulePath);
    ~SheetPrinter() override;
    SheetPrinter(const SheetPrinter&) = delete;
    SheetPrinter& operator=(const SheetPrinter&) = delete;

    void paintPicture(const QImage& picture, float xTwips, float yTwips) override;
    void endDoc() override;
    QString takeNotice() override;

private:
    struct Document;
    platform::print::PrintJobs& jobs();

    QString modulePath_;
    std::unique_ptr<platform::print::PrintJobs> jobs_;
    std::unique_ptr<Document> document_;
    QStringList notices_; // not yet told
};

} // namespace label
