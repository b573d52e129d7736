#pragma once

#include "platform/print/print_jobs.h"
#include "platform/print/printer.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// The system's default printer: the default CUPS queue, on its own paper.
class QtPrinter final : public Printer {
public:
    QtPrinter();
    ~QtPrinter() override;
    void paintPicture(const QImage& picture, float xTwips, float yTwips) override;
    void endDoc() override;
    QString takeNotice() override;

private:
    struct Document;
    std::unique_ptr<print::PrintJobs> jobs_;
    std::unique_ptr<Document> document_;
    QStringList notices_; // not yet told
};

} // namespace platform
