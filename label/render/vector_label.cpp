#include "label/render/vector_label.h"

#include "label/render/background_shape.h"
#include "label/render/pdf_units.h"

#include "platform/draw/canvas.h"
#include "platform/draw/text_lines.h"
#include "platform/draw/twips.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>

namespace label {

namespace {

// The label's clip and background, the texts' colour: what every label draws before its texts.
// On a PDF the unit is from here on pdfTextScale-th of a pixel, for the shapes and the texts
// alike.
void beginLabel(QPainter& painter, int background, background::Field field) {
    painter.save();
    painter.setClipRect(QRectF(0, 0, background::width, background::height), Qt::IntersectClip);
    if (pdf_units::writesPdf(painter)) {
        painter.scale(1.0 / pdfTextScale, 1.0 / pdfTextScale);
        background::paintPdfBackground(painter, background, field);
    } else {
        background::paintBackground(painter, background, field);
    }
    painter.setPen(QColor::fromRgb(textColor));
}

// Glyph runs of `pieces` in `shaper`'s fonts, which belong to this thread.
QList<QGlyphRun> runsOf(const TextShaper& shaper, const QList<GlyphPiece>& pieces) {
    QList<QGlyphRun> runs;
    runs.reserve(pieces.size());
    for (const GlyphPiece& piece : pieces) {
        QGlyphRun run;
        run.setRawFont(shaper.pdfFont(piece.font));
        run.setGlyphIndexes(piece.glyphs);
        run.setPositions(piece.positions);
        run.setFlags(piece.flags);
        runs << run;
    }
    return runs;
}

// Lines laid out lately are kept up to this many a text, then forgotten all at once.
constexpr qsizetype linesKept = 64;

} // namespace

const QList<QGlyphRun>& LabelPainter::laidOut(std::size_t item, const QString& line) {
    QHash<QString, QList<QGlyphRun>>& cache = lines_[item];
    const auto found = cache.constFind(line);
    if (found != cache.constEnd()) {
        return *found;
    }
    if (cache.size() >= linesKept) {
        cache.clear();
    }
    return *cache.insert(line, laidOutLine(shaper_.font(item), line));
}

QList<GlyphPiece> LabelPainter::ownPieces(const ShapedLine& line) {
    QList<GlyphPiece> pieces = line.pieces;
    const bool known = std::all_of(pieces.begin(), pieces.end(), [this](GlyphPiece& piece) {
        const auto own = foreignFonts_.constFind(piece.font);
        if (own == foreignFonts_.constEnd()) {
            return false;
        }
        piece.font = *own;
        return true;
    });
    if (known) {
        return pieces;
    }
    // A font not met before: the same line laid out here says which of this thread's fonts it
    // is, and is drawn in any case, so that a label looks the same wherever it was laid out.
    const QList<GlyphPiece>& here = shaper_.line(line.item, line.text);
    if (here.size() == line.pieces.size()) {
        for (qsizetype i = 0; i < here.size(); ++i) {
            GlyphPiece theirs = line.pieces[i];
            theirs.font = here[i].font;
            if (theirs == here[i]) {
                foreignFonts_.insert(line.pieces[i].font, here[i].font);
            }
        }
    }
    return here;
}

void LabelPainter::paintShaped(QPainter& painter, int background, const ShapedTexts& texts,
                               bool ownFonts, background::Field field) {
    beginLabel(painter, background, field);
    if (pdf_units::writesPdf(painter)) {
        for (const ShapedLine& line : texts) {
            for (const QGlyphRun& run : runsOf(shaper_, ownFonts ? line.pieces : ownPieces(line))) {
                painter.drawGlyphRun(line.origin, run);
            }
        }
    } else {
        for (const ShapedLine& line : texts) {
            for (const QGlyphRun& run : laidOut(line.item, line.text)) {
                painter.drawGlyphRun(line.origin / pdfTextScale, run);
            }
        }
    }
    painter.restore();
}

void LabelPainter::paint(QPainter& painter, int background, const LabelTexts& texts,
                         background::Field field) {
    if (pdf_units::writesPdf(painter)) {
        paintShaped(painter, background, shaper_.shape(texts), true, field);
        return;
    }
    beginLabel(painter, background, field);
    for (std::size_t i = 0; i < textItems.size(); ++i) {
        platform::forEachTextLine(textOf(texts, textItems[i].item),
                                  {textItems[i].x, textItems[i].y}, shaper_.lineHeight(i),
                                  [&](const QString& line, platform::TwipsPoint at) {
                                      const QPointF cellTopLeft(platform::twips::toPixels(at.x),
                                                                platform::twips::toPixels(at.y));
                                      for (const QGlyphRun& run : laidOut(i, line)) {
                                          painter.drawGlyphRun(cellTopLeft, run);
                                      }
                                  });
    }
    painter.restore();
}

void LabelPainter::paint(QPainter& painter, int background, const ShapedTexts& texts,
                         background::Field field) {
    paintShaped(painter, background, texts, false, field);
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
