#pragma once

#include "platform/print/printer.h"

#include <memory>

namespace platform {

// The system's default printer through Qt's print support (CUPS on Linux).
class QtPrinter final : public Printer {
public:
    QtPrinter();
    ~QtPrinter() override;
    void paintPicture(const QImage& picture, float xTwips, float yTwips) override;
    void endDoc() override;

private:
    struct Document;
    std::unique_ptr<Document> document_;
};

} // namespace platform
