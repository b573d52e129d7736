#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

// The glyph runs of one line of text in a font, laid out by the toolkit's text layout: the
// glyphs and positions every drawing of a line starts from.
QList<QGlyphRun> layOutLine(const QFont& font, const QString& line);

// Shapes plain lines with HarfBuzz directly, giving exactly the glyph runs layOutLine gives
// without the text layout's itemizing, character analysis and bookkeeping, which cost most of
// a new line's drawing. Plain means what the toolkit would shape as one piece in the font's
// own face: left-to-right Latin and common characters that the face has, no marks, controls or
// format characters. Any other line, and every line of a font for which a probe line does not
// come out exactly as the text layout lays it out, is left to layOutLine.
class LineShaper {
public:
    explicit LineShaper(const QFont& font);
    // A copy shapes with objects of its own, made where it first shapes: the toolkit's font
    // engines belong to one thread.
    LineShaper(const LineShaper& other);
    LineShaper& operator=(const LineShaper& other);
    LineShaper(LineShaper&&) noexcept;
    LineShaper& operator=(LineShaper&&) noexcept;
    ~LineShaper();

    // layOutLine(font, line) for a plain line; nothing for any other.
    std::optional<QList<QGlyphRun>> shape(const QString& line);

    // Whether lines in this font are shaped here at all.
    bool shapesThisFont();

private:
    struct HarfBuzz;
    void prepare();

    QFont font_;
    bool prepared_ = false;
    std::unique_ptr<HarfBuzz> harfBuzz_; // none when the font is left to the text layout
};

} // namespace platform
