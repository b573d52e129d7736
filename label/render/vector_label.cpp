#include "label/render/vector_label.h"

#include "label/render/background_shape.h"
#include "label/render/pdf_units.h"

#include "platform/draw/canvas.h"
#include "platform/draw/text_lines.h"
#include "platform/draw/twips.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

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

QList<QGlyphRun> laidOutLine(const QFont& font, const QString& line) {
    QTextLayout layout(line, font);
    // Kept, so that glyphRuns() takes the glyphs the line was laid out with instead of shaping
    // the text a second time.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(std::numeric_limits<float>::max() / 4);
    layout.endLayout();
    // By where they begin, not by face: a PDF reader reads the text in the order it is drawn.
    QList<QGlyphRun> runs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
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

// Qt's PDF writer gives a whole number as it is and every other one with nine digits. Glyph
// positions are 64ths of a pixel: drawn 64 times larger in a space 64 times smaller, every step
// from one glyph to the next is a whole number, the glyphs stay where they are and the page
// grows by a third less text.
constexpr int pdfTextScale = 64;

// Lines laid out lately are kept up to this many a text, then forgotten all at once.
constexpr qsizetype linesKept = 64;

} // namespace

LabelPainter::LabelPainter() : device_(layoutDevice()) {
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

const QList<QGlyphRun>& LabelPainter::laidOut(Text& text, const QString& line, bool forPdf) {
    QHash<QString, QList<QGlyphRun>>& cache = forPdf ? text.pdfLines : text.lines;
    const auto found = cache.constFind(line);
    if (found != cache.constEnd()) {
        return *found;
    }
    if (cache.size() >= linesKept) {
        cache.clear();
    }
    QList<QGlyphRun> runs = laidOutLine(text.font, line);
    if (forPdf) {
        for (QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            auto twin = std::find_if(pdfFonts_.cbegin(), pdfFonts_.cend(),
                                     [&font](const auto& pair) { return pair.first == font; });
            if (twin == pdfFonts_.cend()) {
                QRawFont larger = font;
                larger.setPixelSize(font.pixelSize() * pdfTextScale);
                pdfFonts_.append({font, larger});
                twin = pdfFonts_.cend() - 1;
            }
            QList<QPointF> positions = run.positions();
            for (QPointF& position : positions) {
                position *= pdfTextScale;
            }
            run.setRawFont(twin->second);
            run.setPositions(positions);
        }
    }
    return *cache.insert(line, runs);
}

void LabelPainter::paintText(QPainter& painter, std::size_t item, const QString& text,
                             bool forPdf) {
    Text& font = texts_[item];
    const double scale = forPdf ? pdfTextScale : 1;
    platform::forEachTextLine(text, {textItems[item].x, textItems[item].y}, font.lineHeight,
                              [&](const QString& line, platform::TwipsPoint at) {
                                  const QPointF cellTopLeft(platform::twips::toPixels(at.x) * scale,
                                                            platform::twips::toPixels(at.y) *
                                                                scale);
                                  for (const QGlyphRun& run : laidOut(font, line, forPdf)) {
                                      painter.drawGlyphRun(cellTopLeft, run);
                                  }
                              });
}

void LabelPainter::paint(QPainter& painter, int background, const LabelTexts& texts) {
    const bool forPdf = pdf_units::writesPdf(painter);
    painter.save();
    painter.setClipRect(QRectF(0, 0, background::width, background::height), Qt::IntersectClip);
    background::paintBackground(painter, background);
    painter.setPen(QColor::fromRgb(textColor));
    if (forPdf) {
        painter.scale(1.0 / pdfTextScale, 1.0 / pdfTextScale);
    }
    for (std::size_t i = 0; i < textItems.size(); ++i) {
        paintText(painter, i, textOf(texts, textItems[i].item), forPdf);
    }
    painter.restore();
}

void paintLabel(QPainter& painter, int background, const LabelTexts& texts) {
    LabelPainter().paint(painter, background, texts);
}

QImage renderedLabel(int background, const LabelTexts& texts, int scale) {
    QImage image(background::width * scale, background::height * scale, QImage::Format_RGB32);
    image.setDotsPerMeterX(platform::Canvas::dotsPerMetre * scale);
    image.setDotsPerMeterY(platform::Canvas::dotsPerMetre * scale);
    image.fill(background::fieldColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(scale, scale);
    paintLabel(painter, background, texts);
    return image;
}

} // namespace label
