#pragma once

#include <QString>

namespace platform {

// A current position in twips, kept in single precision as the canvas keeps it.
struct TwipsPoint {
    float x = 0.0F;
    float y = 0.0F;
};

// Steps through a text's lines as the canvas prints them: each CR LF starts the next line at
// the left edge, one line height lower. Calls visit(line, cell) with the top-left corner of
// every line that is not empty, and returns where the next text would start: the left edge of
// the line below the text.
template <typename Visit>
TwipsPoint forEachTextLine(const QString& text, TwipsPoint at, double lineHeightTwips,
                           Visit&& visit) {
    const QString crlf = QStringLiteral("\r\n");
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(crlf, start);
        const QString line = text.mid(start, end < 0 ? -1 : end - start);
        if (!line.isEmpty()) {
            visit(line, at);
        }
        at = {0.0F, static_cast<float>(at.y + lineHeightTwips)};
        if (end < 0) {
            return at;
        }
        start = end + crlf.size();
    }
}

} // namespace platform
