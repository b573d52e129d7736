#include "label/render/shaped_text.h"

#include "platform/draw/canvas.h"
#include "platform/draw/line_shaper.h"
#include "platform/draw/text_lines.h"
#include "platform/draw/twips.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace label {

namespace {

// The texts are laid out exactly as the canvas lays them out at 96 dpi, so that the glyphs
// advance alike at every size and a label never reflows when it is scaled.
QImage layoutDevice() {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(platform::Canvas::dotsPerMetre);
    device.setDotsPerMeterY(platform::Canvas::dotsPerMetre);
    return device;
}

// A glyph run holds every glyph of one font on the line, so a Latin digit between Japanese
// characters splits the Japanese run in two with a gap. Cut at such gaps: each piece is then
// drawn where it belongs in reading order.
QList<QGlyphRun> contiguousPieces(const QGlyphRun& run) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.size() < 2) {
        return {run};
    }
    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(glyphs);
    QList<QGlyphRun> pieces;
    qsizetype first = 0;
    const auto cut = [&](qsizetype end) {
        QGlyphRun piece = run;
        piece.setGlyphIndexes(glyphs.mid(first, end - first));
        piece.setPositions(positions.mid(first, end - first));
        pieces << piece;
        first = end;
    };
    constexpr double slack = 0.5; // pixels: kerning and rounding, never a glyph
    for (qsizetype i = 1; i < glyphs.size(); ++i) {
        const double expected = positions[i - 1].x() + advances[i - 1].x();
        if (std::abs(positions[i].x() - expected) > slack) {
            cut(i);
        }
    }
    cut(glyphs.size());
    return pieces;
}

// Lines laid out lately are kept up to this many a text, then forgotten all at once.
constexpr qsizetype linesKept = 64;

} // namespace

QList<QGlyphRun> laidOutLine(const QFont& font, const QString& line) {
    // By where they begin, not by face: a PDF reader reads the text in the order it is drawn.
    QList<QGlyphRun> runs;
    for (const QGlyphRun& run : platform::layOutLine(font, line)) {
        runs << contiguousPieces(run);
    }
    const auto start = [](const QGlyphRun& run) {
        return run.positions().isEmpty() ? 0.0 : run.positions().front().x();
    };
    std::stable_sort(runs.begin(), runs.end(), [&start](const QGlyphRun& a, const QGlyphRun& b) {
        return start(a) < start(b);
    });
    return runs;
}

TextShaper::TextShaper() : device_(layoutDevice()) {
    for (std::size_t i = 0; i < textItems.size(); ++i) {
        // The canvas's own choice of face, weight, antialiasing and hinting, so both ask for
        // one font.
        platform::Canvas fontSource;
        fontSource.setFontSize(textItems[i].points);
        texts_[i].font = QFont(fontSource.font(), &device_);
        // The canvas keeps its position in single-precision twips; so does this, line by line.
        texts_[i].lineHeight = platform::twips::fromPixels(QFontMetricsF(texts_[i].font).height());
    }
}

int TextShaper::fontIndex(const QRawFont& font) {
    const auto twin = std::find_if(fonts_.cbegin(), fonts_.cend(),
                                   [&font](const auto& pair) { return pair.first == font; });
    if (twin != fonts_.cend()) {
        return static_cast<int>(twin - fonts_.cbegin());
    }
    QRawFont larger = font;
    larger.setPixelSize(font.pixelSize() * pdfTextScale);
    fonts_.append({font, larger});
    return static_cast<int>(fonts_.size() - 1);
}

const QList<GlyphPiece>& TextShaper::line(std::size_t item, const QString& text) {
    QHash<QString, QList<GlyphPiece>>& cache = texts_[item].lines;
    const auto found = cache.constFind(text);
    if (found != cache.constEnd()) {
        return *found;
    }
    if (cache.size() >= linesKept) {
        cache.clear();
    }
    QList<GlyphPiece> pieces;
    for (const QGlyphRun& run : laidOutLine(texts_[item].font, text)) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions) {
            position *= pdfTextScale;
        }
        pieces.append({fontIndex(run.rawFont()), run.glyphIndexes(), positions, run.flags()});
    }
    return *cache.insert(text, pieces);
}

ShapedTexts TextShaper::shape(const LabelTexts& texts) {
    ShapedTexts shaped;
    for (std::size_t i = 0; i < textItems.size(); ++i) {
        platform::forEachTextLine(
            textOf(texts, textItems[i].item), {textItems[i].x, textItems[i].y},
            texts_[i].lineHeight, [&](const QString& text, platform::TwipsPoint at) {
                const QPointF origin(platform::twips::toPixels(at.x) * pdfTextScale,
                                     platform::twips::toPixels(at.y) * pdfTextScale);
                shaped.push_back({i, text, origin, line(i, text)});
            });
    }
    return shaped;
}

} // namespace label
