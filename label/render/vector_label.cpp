#include "vector_label.h"

#include "background_shape.h"

#include <canvas.h>
#include <text_lines.h>
#include <twips.h>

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

QList<QGlyphRun> laidOut(const QFont& font, const QString& line) {
    QTextLayout layout(line, font);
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

void paintText(QPainter& painter, const QImage& device, const TextItemLayout& item,
               const QString& text) {
    // The canvas's own choice of face, weight, antialiasing and hinting, so both ask for one font.
    platform::Canvas fontSource;
    fontSource.setFontSize(item.points);
    const QFont font(fontSource.font(), &device);
    // The canvas keeps its position in single-precision twips; so does this, line by line.
    const double lineHeight = platform::twips::fromPixels(QFontMetricsF(font).height());
    platform::forEachTextLine(text, {item.x, item.y}, lineHeight,
                              [&](const QString& line, platform::TwipsPoint at) {
                                  const QPointF cellTopLeft(platform::twips::toPixels(at.x),
                                                            platform::twips::toPixels(at.y));
                                  for (const QGlyphRun& run : laidOut(font, line)) {
                                      painter.drawGlyphRun(cellTopLeft, run);
                                  }
                              });
}

} // namespace

void paintLabel(QPainter& painter, int background, const LabelTexts& texts) {
    painter.save();
    painter.setClipRect(QRectF(0, 0, background::width, background::height), Qt::IntersectClip);
    background::paintBackground(painter, background);
    painter.setPen(QColor::fromRgb(textColor));
    const QImage device = layoutDevice();
    for (const TextItemLayout& item : textItems) {
        paintText(painter, device, item, textOf(texts, item.item));
    }
    painter.restore();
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
