// One label redraw as 更新 does it, and what writing it adds, in the fonts the editor uses.
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"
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
