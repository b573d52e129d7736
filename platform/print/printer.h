#pragma once

#include <QImage>
#include <QString>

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
    // What the user is to know of the document now, though it is printed (the paper is smaller
    // than the picture, before the page is sent; the job waits on a stopped printer, once it is
    // sent), in Japanese, told once; empty when there is nothing to say.
    virtual QString takeNotice() { return {}; }
};

} // namespace platform
