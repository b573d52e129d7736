#pragma once

#include <QImage>

#include <memory>

namespace platform {

// The default printer. Drawing the first picture begins a document; endDoc() sends the page.
// Every failure (no default printer, a printer that cannot be opened, a job the server
// refuses) is a Failure with a Japanese description, and nothing is printed.
class Printer {
public:
    virtual ~Printer() = default;
    // Draws the picture at its natural size (96 dpi) with its top-left corner at the given page
    // coordinates in twips.
    virtual void paintPicture(const QImage& picture, float xTwips, float yTwips) = 0;
    virtual void endDoc() = 0;
};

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
