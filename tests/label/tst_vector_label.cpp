// The label drawn from shapes and text, as sheets and enlarged bitmaps draw it, against the
// committed pictures and the canvas's own drawing.
#include "tests/support/edge_comparison.h"

#include "label/render/background_shape.h"
#include "label/render/label_renderer.h"
#include "label/render/vector_label.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(label::LabelTexts)

namespace {

// Each factor × factor block of pixels becomes their mean, rounded.
QImage boxAveraged(const QImage& large, int factor) {
    const QImage source = large.convertToFormat(QImage::Format_RGB32);
    QImage small(source.width() / factor, source.height() / factor, QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb pixel = source.pixel(x * factor + dx, y * factor + dy);
                    red += qRed(pixel);
                    green += qGreen(pixel);
                    blue += qBlue(pixel);
                }
            }
            const int count = factor * factor;
            small.setPixel(x, y,
                           qRgb((red + count / 2) / count, (green + count / 2) / count,
                                (blue + count / 2) / count));
        }
    }
    return small;
}

struct Difference {
    double mean = 0; // per channel, in levels of 255
    int largest = 0;
    double overQuarter = 0; // share of pixels with a channel more than 64 levels off
};

Difference difference(const QImage& a, const QImage& b) {
    Difference result;
    long long total = 0;
    int far = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int worst =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
            result.largest = std::max(result.largest, worst);
            far += worst > 64 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    result.mean = static_cast<double>(total) / (3 * pixels);
    result.overQuarter = far / pixels;
    return result;
}

QImage editorsLabel(int background, const label::LabelTexts& texts) {
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(background), texts);
    return canvas.image();
}

// How far into each 600-dpi row the field reaches from the label's left (right) edge, in
// 600-dpi pixels, measured from the antialiased coverage of the bar drawn alone.
struct EndEdges {
    std::vector<double> left;
    std::vector<double> right;
};

constexpr double printScale = 600.0 / 96.0;

EndEdges edgesAt600Dpi() {
    namespace shape = label::background;
    QImage image(static_cast<int>(std::ceil(shape::width * printScale)),
                 static_cast<int>(shape::height * printScale), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(printScale, printScale);
    painter.setClipRect(QRectF(0, 0, shape::width, shape::height));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(shape::barOutline());
    painter.end();
    EndEdges edges;
    const int middle = image.width() / 2;
    for (int y = 0; y < image.height(); ++y) {
        double left = 0;
        double right = 0;
        for (int x = 0; x < image.width(); ++x) {
            const double field = 1.0 - qRed(image.pixel(x, y)) / 255.0;
            (x < middle ? left : right) += field;
        }
        edges.left.push_back(left);
        edges.right.push_back(right - (image.width() - shape::width * printScale));
    }
    return edges;
}

// The largest distance of an edge from a local quadratic least-squares fit of itself over
// `halfWindow` rows either side: steps and wiggles stand out, a smooth curve fits.
double largestDeviationFromSmoothFit(const std::vector<double>& edge, int halfWindow) {
    double largest = 0;
    const int rows = static_cast<int>(edge.size());
    for (int centre = 0; centre < rows; ++centre) {
        const int first = std::max(0, centre - halfWindow);
        const int last = std::min(rows - 1, centre + halfWindow);
        // Normal equations of a + b t + c t^2, t counted from the centre.
        double m[3][4] = {};
        for (int r = first; r <= last; ++r) {
            const double t = r - centre;
            const double powers[3] = {1, t, t * t};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    m[i][j] += powers[i] * powers[j];
                }
                m[i][3] += powers[i] * edge[static_cast<std::size_t>(r)];
            }
        }
        for (int i = 0; i < 3; ++i) {
            for (int k = i + 1; k < 3; ++k) {
                const double f = m[k][i] / m[i][i];
                for (int j = i; j < 4; ++j) {
                    m[k][j] -= f * m[i][j];
                }
            }
        }
        double solution[3] = {};
        for (int i = 2; i >= 0; --i) {
            double sum = m[i][3];
            for (int j = i + 1; j < 3; ++j) {
                sum -= m[i][j] * solution[j];
            }
            solution[i] = sum / m[i][i];
        }
        largest = std::max(largest, std::abs(edge[static_cast<std::size_t>(centre)] - solution[0]));
    }
    return largest;
}

// How often an edge turns back: moves of more than `hysteresis` against the way it went.
int turns(const std::vector<double>& edge, double hysteresis) {
    int count = 0;
    int direction = 0;
    double extreme = edge.front();
    for (const double value : edge) {
        const int way = value > extreme + hysteresis ? 1 : value < extreme - hysteresis ? -1 : 0;
        if (way != 0 && way != direction) {
            count += direction != 0 ? 1 : 0;
            direction = way;
            extreme = value;
        } else if ((direction > 0 && value > extreme) || (direction < 0 && value < extreme)) {
            extreme = value;
        }
    }
    return count;
}

} // namespace

class VectorLabelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::fonts::installSubstitutions(); }

    // One description draws both: the committed bitmaps and the shapes, at any whole scale,
    // reduced again to the natural size, agree everywhere but where the rounded ends blend.
    void shapesAgreeWithTheCommittedBitmaps_data() {
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("scale");
        for (int background = 0; background < label::backgroundCount; ++background) {
            for (const int scale : {1, 2, 5}) {
                QTest::addRow("background %d at %d x", background, scale) << background << scale;
            }
        }
    }
    void shapesAgreeWithTheCommittedBitmaps() {
        QFETCH(int, background);
        QFETCH(int, scale);
        const QImage bitmap = label::backgroundPicture(background);
        const QImage shapes = label::background::renderedBackground(background, scale);
        QCOMPARE(shapes.size(), bitmap.size() * scale);
        const QImage reduced = boxAveraged(shapes, scale);
        const velmora_test::EdgeComparison comparison =
            velmora_test::compareOutsideEdges(reduced, bitmap);
        QVERIFY2(!comparison.firstFault, qPrintable(comparison.describe(reduced, bitmap)));
        // Only the rounded ends blend: the stripes and the speck sit on whole pixels.
        QVERIFY2(comparison.differingEdgePixels <= 2 * label::background::height * 3,
                 qPrintable(comparison.describe(reduced, bitmap)));
    }

    // The ends of the bar are smooth curves that keep every pixel centre of the 96-dpi bitmap
    // on its side: at the natural size they cover what the table covers.
    void barEndsKeepEveryPixelCentre() {
        namespace shape = label::background;
        const QPainterPath bar = shape::barOutline();
        for (int y = 0; y < shape::height; ++y) {
            const auto row = static_cast<std::size_t>(y);
            for (int x = 0; x < shape::width; ++x) {
                const bool inTable =
                    x >= shape::leftFieldRun[row] && x < shape::width - shape::rightFieldRun[row];
                QVERIFY2(bar.contains(QPointF(x + 0.5, y + 0.5)) == inTable,
                         qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
            }
        }
        // Measured: how far the natural size drawn from the shapes is from the bitmap.
        const QImage shapes = shape::renderedBackground(0, 1);
        const QImage bitmap = label::backgroundPicture(0).convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                const QRgb a = shapes.pixel(x, y);
                const QRgb b = bitmap.pixel(x, y);
                const int off =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                differing += off != 0 ? 1 : 0;
                largest = std::max(largest, off);
            }
        }
        qInfo("at 1 x: %d pixels blended, the largest by %d levels", differing, largest);
        // Every differing pixel is one a pixel centre on the other side would make at least
        // half a colour off: they all stay nearer their own colour.
        QVERIFY(largest < 128);
    }

    // The ends a PDF draws are the smooth shape the table approximates: at every row's centre
    // within a pixel of the table's boundary (measured: 0.996, on row 9 of the right end, where
    // the table holds 9, 7, 7, 7), beyond the label's edge
    // where the bar reaches it, and never past the stripes.
    void printedEndsFollowTheTable() {
        namespace shape = label::background;
        const QPainterPath bar = shape::printedBarOutline();
        // Where the bar begins on the row through y, searching from `outside` towards `inside`.
        const auto crossing = [&bar](double outside, double inside, double y) {
            for (int step = 0; step < 40; ++step) {
                const double middle = (outside + inside) / 2;
                (bar.contains(QPointF(middle, y)) ? inside : outside) = middle;
            }
            return (outside + inside) / 2;
        };
        double largest = 0;
        for (int y = 0; y < shape::height; ++y) {
            const auto row = static_cast<std::size_t>(y);
            const double left = crossing(-5, shape::stripeColumns[0].first, y + 0.5);
            const double right = shape::width - crossing(shape::width + 5, 200, y + 0.5);
            for (const auto& [depth, run] : {std::pair{left, shape::leftFieldRun[row]},
                                             std::pair{right, shape::rightFieldRun[row]}}) {
                const QString where =
                    QStringLiteral("row %1: %2 for %3").arg(y).arg(depth).arg(run);
                // Where the bar reaches the edge the shape may lie anywhere beyond it.
                const double off = run == 0 ? std::max(0.0, depth) : std::abs(depth - run);
                QVERIFY2(off <= 1.0, qPrintable(where));
                largest = std::max(largest, off);
            }
        }
        qInfo("%.2f px from the table at most", largest);
    }

    // At 600 dpi the ends show neither the table's steps nor a wiggle: each edge is within
    // 0.06 mm of a smooth fit of itself over 1 mm, and turns back once (in, then out).
    void barEndsAreSmoothAt600Dpi() {
        const EndEdges edges = edgesAt600Dpi();
        const double mmPerDot = 25.4 / 600;
        const int halfWindow = static_cast<int>(0.5 / mmPerDot);
        for (const auto* edge : {&edges.left, &edges.right}) {
            const double deviation = largestDeviationFromSmoothFit(*edge, halfWindow) * mmPerDot;
            qInfo("%s end: %.3f mm from a smooth fit", edge == &edges.left ? "left" : "right",
                  deviation);
            QVERIFY(deviation <= 0.06);
            QCOMPARE(turns(*edge, 0.25), 1);
        }
    }

    // Texts at twice (three times) their size, reduced to the natural size by 2 × 2 (3 × 3)
    // box averaging, come out close to the editor's label: the same glyphs in the same places,
    // only antialiased from finer pixels.
    void enlargedLabelReducesToTheEditorsLabel_data() {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("background");
        QTest::addColumn<label::LabelTexts>("texts");
        for (const int scale : {2, 3}) {
            QTest::addRow("defaults at %d x", scale) << scale << 0 << label::defaultTexts();
            QTest::addRow("line breaks at %d x", scale)
                << scale << 3 << label::LabelTexts{"1", "TWO\r\nLINES", "A\r\nB", "END"};
            QTest::addRow("japanese at %d x", scale)
                << scale << 4 << label::LabelTexts{"日本語", "品番 ラベル", "テスト", "三"};
        }
    }
    void enlargedLabelReducesToTheEditorsLabel() {
        QFETCH(int, scale);
        QFETCH(int, background);
        QFETCH(label::LabelTexts, texts);
        const QImage editor = editorsLabel(background, texts);
        const QImage enlarged = label::renderedLabel(background, texts, scale);
        QCOMPARE(enlarged.size(), editor.size() * scale);
        QCOMPARE(enlarged.dotsPerMeterX(), scale * platform::Canvas::dotsPerMetre);
        const Difference off = difference(boxAveraged(enlarged, scale), editor);
        qInfo("mean %.2f levels, largest %d, %.2f %% of pixels more than 64 levels off", off.mean,
              off.largest, 100 * off.overQuarter);
        // Tolerance: a mean under 6 levels of 255 per channel, and under 3 % of the pixels more
        // than 64 levels off, all on glyph edges (measured: at most 4.0 levels and 1.6 %). The
        // glyphs of the natural size sit on whole pixel rows, those of the enlarged one on
        // finer rows, so the edges move by up to half a pixel; a text one pixel off or at the
        // wrong size is several times over both.
        QVERIFY(off.mean < 6.0);
        QVERIFY(off.overQuarter < 0.03);
    }

    // A painter kept from label to label (as a sheet keeps it) draws every label as a fresh one
    // does, whatever it drew before: repeated lines, new ones, and more new lines than it keeps.
    void labelPainterDrawsEachLabelAsAFreshOne() {
        constexpr int scale = 2;
        const auto drawn = [](label::LabelPainter& painter, int background,
                              const label::LabelTexts& texts) {
            QImage image(label::background::width * scale, label::background::height * scale,
                         QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter onImage(&image);
            onImage.setRenderHint(QPainter::Antialiasing, true);
            onImage.setRenderHint(QPainter::TextAntialiasing, true);
            onImage.scale(scale, scale);
            painter.paint(onImage, background, texts);
            onImage.end();
            return image;
        };
        constexpr int labels = 150;
        std::vector<label::LabelTexts> run;
        run.reserve(labels);
        for (int i = 0; i < labels; ++i) {
            // Line 3 repeats throughout, line 2 every ten labels, the number never.
            run.push_back({QString::number(i), QStringLiteral("UNIT-%1").arg(i % 3),
                           QStringLiteral("LINE TWO\r\nOF %1").arg(i % 10),
                           QStringLiteral("品番 SMALL PRINT")});
        }
        label::LabelPainter kept;
        for (std::size_t i = 0; i < run.size(); ++i) {
            const int background = static_cast<int>(i % label::background::count);
            label::LabelPainter fresh;
            QVERIFY2(drawn(kept, background, run[i]) == drawn(fresh, background, run[i]),
                     qPrintable(QStringLiteral("label %1").arg(i)));
        }
    }

    // Texts laid out ahead in another thread, whose fonts the painter cannot use, give the same
    // PDF as texts laid out where they are drawn: Latin, Japanese with a Latin digit inside (a
    // second face), and more lines than a shaper keeps.
    void textsLaidOutInAnotherThreadDrawTheSamePdf() {
        constexpr int count = 150;
        std::vector<label::LabelTexts> run;
        run.reserve(count);
        for (int i = 0; i < count; ++i) {
            run.push_back({QString::number(i % 7),
                           QStringLiteral("第%1甲板 UNIT-%2").arg(i % 4).arg(i),
                           QStringLiteral("LINE TWO\r\nOF %1").arg(i % 10),
                           QStringLiteral("品番 SMALL PRINT")});
        }
        std::vector<label::ShapedTexts> ahead;
        std::thread shaping([&run, &ahead] {
            label::TextShaper shaper;
            for (const label::LabelTexts& texts : run) {
                ahead.push_back(shaper.shape(texts));
            }
        });
        shaping.join();
        const auto pdf = [&run](const auto& paint) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            QPainter painter(&writer);
            label::LabelPainter labels;
            for (std::size_t i = 0; i < run.size(); ++i) {
                painter.resetTransform();
                painter.translate(0, static_cast<double>(i % 40) * 300);
                painter.scale(12.5, 12.5);
                paint(labels, painter, i);
                if (i % 40 == 39) {
                    writer.newPage();
                }
            }
            painter.end();
            // Only the moment it was written may differ.
            return QString::fromLatin1(bytes).remove(
                QRegularExpression(QStringLiteral("/CreationDate \\([^)]*\\)")));
        };
        const QString here = pdf([&run](auto& labels, QPainter& painter, std::size_t i) {
            labels.paint(painter, static_cast<int>(i % label::background::count), run[i]);
        });
        const QString laidOutAhead = pdf([&ahead](auto& labels, QPainter& painter, std::size_t i) {
            labels.paint(painter, static_cast<int>(i % label::background::count), ahead[i]);
        });
        // Two faces, each met first in a line of both.
        QVERIFY(here.count(QStringLiteral("/FontFile2")) >= 2);
        QCOMPARE(laidOutAhead.size(), here.size());
        QVERIFY(laidOutAhead == here);
    }
};

QTEST_MAIN(VectorLabelTest)
#include "tst_vector_label.moc"
