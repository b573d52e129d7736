// One label redraw as 更新 does it, and what writing it adds, in the fonts the editor uses.
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"
#include "platform/draw/line_shaper.h"
#include "platform/draw/pictures.h"
#include "platform/draw/png_writer.h"
#include "platform/draw/twips.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void redraw(benchmark::State& state) {
    const QImage background = label::backgroundPicture(0);
    const label::LabelTexts texts = label::defaultTexts();
    platform::Canvas canvas;
    for (auto _ : state) {
        label::drawLabel(canvas, background, texts);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(redraw);

// The background alone: what a redraw costs before any text.
void redrawEmpty(benchmark::State& state) {
    const QImage background = label::backgroundPicture(0);
    const label::LabelTexts texts{};
    platform::Canvas canvas;
    for (auto _ : state) {
        label::drawLabel(canvas, background, texts);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(redrawEmpty);

// As in a batch: every label brings texts not drawn before, so nothing laid out for the last
// label can be reused for this one's text lines.
void redrawNewTexts(benchmark::State& state) {
    const QImage background = label::backgroundPicture(0);
    const label::LabelTexts defaults = label::defaultTexts();
    platform::Canvas canvas;
    int row = 0;
    for (auto _ : state) {
        const QString serial = QString::number(row++);
        const label::LabelTexts texts{serial.right(3), "DECK " + serial,
                                      defaults[2].left(60) + serial, defaults[3] + serial};
        label::drawLabel(canvas, background, texts);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(redrawNewTexts);

// The peer of redrawNewTexts: the toolkit's painter drawing the same new texts in the same
// fonts on a copy of the background, keeping nothing from one label to the next but the
// toolkit's own glyph cache.
void redrawNewTextsPainter(benchmark::State& state) {
    const QImage background = label::backgroundPicture(0);
    const label::LabelTexts defaults = label::defaultTexts();
    const platform::Canvas fonts;
    int row = 0;
    for (auto _ : state) {
        const QString serial = QString::number(row++);
        const label::LabelTexts texts{serial.right(3), "DECK " + serial,
                                      defaults[2].left(60) + serial, defaults[3] + serial};
        QImage image = background.convertToFormat(QImage::Format_RGB32);
        image.setDotsPerMeterX(platform::Canvas::dotsPerMetre);
        image.setDotsPerMeterY(platform::Canvas::dotsPerMetre);
        {
            QPainter painter(&image);
            painter.setPen(Qt::white);
            for (const label::TextItemLayout& layout : label::textItems) {
                QFont font = fonts.font();
                font.setPointSizeF(layout.points);
                painter.setFont(font);
                const QPointF cell(platform::twips::toPixels(layout.x),
                                   platform::twips::toPixels(layout.y));
                painter.drawText(QRectF(cell, QSizeF(image.width(), image.height())),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                 label::textOf(texts, layout.item));
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(redrawNewTextsPainter);

// The four new lines of redrawNewTexts laid out alone, in the label's fonts: shaped directly
// (shapeNewLines) and by the toolkit's text layout, its peer (layOutNewLines).
std::vector<QFont> labelFonts() {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(platform::Canvas::dotsPerMetre);
    device.setDotsPerMeterY(platform::Canvas::dotsPerMetre);
    std::vector<QFont> fonts;
    for (const label::TextItemLayout& layout : label::textItems) {
        platform::Canvas canvas;
        canvas.setFontSize(layout.points);
        fonts.emplace_back(canvas.font(), &device);
    }
    return fonts;
}

template <typename LayOut> void layOutNewLines(benchmark::State& state, LayOut layOut) {
    const label::LabelTexts defaults = label::defaultTexts();
    int row = 0;
    for (auto _ : state) {
        const QString serial = QString::number(row++);
        const label::LabelTexts texts{serial.right(3), "DECK " + serial,
                                      defaults[2].left(60) + serial, defaults[3] + serial};
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QList<QGlyphRun> runs = layOut(i, texts[i]);
            benchmark::DoNotOptimize(runs.constData());
        }
    }
}

void shapeNewLines(benchmark::State& state) {
    const std::vector<QFont> fonts = labelFonts();
    std::vector<platform::LineShaper> shapers(fonts.begin(), fonts.end());
    layOutNewLines(state, [&shapers](std::size_t i, const QString& line) {
        return shapers[i].shape(line).value();
    });
}
BENCHMARK(shapeNewLines);

void layOutNewLines(benchmark::State& state) {
    const std::vector<QFont> fonts = labelFonts();
    layOutNewLines(state, [&fonts](std::size_t i, const QString& line) {
        return platform::layOutLine(fonts[i], line);
    });
}
BENCHMARK(layOutNewLines);

// As in a batch whose rows share their small print: the number and line 1 are new on every
// label, lines 2 and 3 repeat.
void redrawNewNumberAndTitle(benchmark::State& state) {
    const QImage background = label::backgroundPicture(0);
    const label::LabelTexts defaults = label::defaultTexts();
    platform::Canvas canvas;
    int row = 0;
    for (auto _ : state) {
        const QString serial = QString::number(row++);
        const label::LabelTexts texts{serial.right(3), "DECK " + serial, defaults[2], defaults[3]};
        label::drawLabel(canvas, background, texts);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(redrawNewNumberAndTitle);

void encodeBitmap(benchmark::State& state) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(0), label::defaultTexts());
    for (auto _ : state) {
        const QByteArray bytes = platform::bitmapBytes(canvas.image());
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(encodeBitmap);

// The toolkit's writer on the same label: the peer of encodeBitmap.
void encodeBitmapToolkit(benchmark::State& state) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(0), label::defaultTexts());
    for (auto _ : state) {
        const QByteArray bytes = platform::pictureBytes(canvas.image(), "BMP");
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(encodeBitmapToolkit);

void encodePng(benchmark::State& state) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(0), label::defaultTexts());
    for (auto _ : state) {
        const QByteArray bytes = platform::png::encode(canvas.image());
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(encodePng);

// The toolkit's PNG writer with its defaults: the peer of encodePng.
void encodePngToolkit(benchmark::State& state) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(0), label::defaultTexts());
    for (auto _ : state) {
        const QByteArray bytes = platform::pictureBytes(canvas.image(), "PNG");
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(encodePngToolkit);

// The editor's atomic save, into the folder named by VELMORA_BENCH_DIR (default: a temporary
// folder), since the filesystem decides most of its cost.
void savePicture(benchmark::State& state) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(0), label::defaultTexts());
    const QTemporaryDir folder(qEnvironmentVariable("VELMORA_BENCH_DIR", QDir::tempPath()) +
                               QStringLiteral("/bench_redraw-XXXXXX"));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("label.bmp"));
    for (auto _ : state) {
        platform::savePicture(canvas.image(), path);
    }
}
BENCHMARK(savePicture);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication app(argc, argv);
    platform::fonts::installSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
