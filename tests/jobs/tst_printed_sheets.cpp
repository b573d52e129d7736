// What a sheet prints on label stock, read back through the PDF tools a user prints with: the
// area outside the bar left to the stock, the bar's ends smooth at a printer's resolution, the
// outline of round-cornered labels, and the warnings a template or a small label earns.
#include "tests/support/program_run.h"
#include "tests/support/test_files.h"

#include "label/render/label_renderer.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

using velmora_test::writeFile;

using velmora_test::Run;

Run runTool(const QString& program, const QStringList& arguments, const QString& folder) {
    return velmora_test::runProgram(program, arguments, folder);
}

Run velmoraLabel(const QStringList& arguments, const QString& folder) {
    return runTool(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments, folder);
}

// The first page of a PDF from (x, y) pixels on, `width` × `height` pixels at `dpi`.
QImage rendered(const QString& pdf, int dpi, const QRect& pixels) {
    const QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
            {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-png", "-singlefile", "-x",
             QString::number(pixels.x()), "-y", QString::number(pixels.y()), "-W",
             QString::number(pixels.width()), "-H", QString::number(pixels.height()), pdf, root},
            QDir::currentPath());
    return QImage(root + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// From the design: the field's colour and background 0's bar.
constexpr QRgb field = qRgb(0x02, 0x01, 0x01);
constexpr QRgb bar = qRgb(0x75, 0x22, 0x19);
constexpr QRgb white = qRgb(0xFF, 0xFF, 0xFF);

bool near(QRgb a, QRgb b, int levels = 6) {
    return std::abs(qRed(a) - qRed(b)) <= levels && std::abs(qGreen(a) - qGreen(b)) <= levels &&
           std::abs(qBlue(a) - qBlue(b)) <= levels;
}

// The pixels of the committed artwork whose whole 3 × 3 neighbourhood is field or bar: off the
// edges, where any drawing of the label at 96 dpi must give their own colour.
struct Interior {
    std::vector<QPoint> field;
    std::vector<QPoint> bar;
};

Interior interiorOfArtwork() {
    const QImage art = label::backgroundPicture(0).convertToFormat(QImage::Format_RGB32);
    Interior interior;
    for (int y = 1; y + 1 < art.height(); ++y) {
        for (int x = 1; x + 1 < art.width(); ++x) {
            const QRgb colour = art.pixel(x, y);
            bool alike = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    alike = alike && art.pixel(x + dx, y + dy) == colour;
                }
            }
            if (alike && colour == field) {
                interior.field.emplace_back(x, y);
            } else if (alike && colour == bar) {
                interior.bar.emplace_back(x, y);
            }
        }
    }
    return interior;
}

// A template in the catalogue's format whose one cell has the label's own aspect, 284 × 58
// pixels at 96 dpi (213 × 43.5 pt), one inch from the page's corner: drawn at 96 dpi, the label
// lies on whole pixels.
QByteArray labelCellTemplate(const QString& round) {
    return QStringLiteral(R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Exact" size="A4" description="One cell of the label shape">
    <Label-rectangle id="0" width="213pt" height="43.5pt" round="%1">
      <Layout nx="1" ny="1" x0="1in" y0="1in" dx="0" dy="0"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)")
        .arg(round)
        .toUtf8();
}

// Cells 80 × 30 mm with the corner radius `round`, the first at 20 mm, 30 mm.
QByteArray wideCellTemplate(const QString& round) {
    return QStringLiteral(R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Wide" size="A4" description="Landscape cells">
    <Label-rectangle id="0" width="80mm" height="30mm" round="%1">
      <Markup-margin size="2mm"/>
      <Layout nx="2" ny="3" x0="20mm" y0="30mm" dx="90mm" dy="40mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)")
        .arg(round)
        .toUtf8();
}

// The least-squares polynomial of `degree` through (t, value) with t in -1…1, and the largest
// distance of a value from it.
double largestResidual(const std::vector<double>& t, const std::vector<double>& value, int degree) {
    const std::size_t n = static_cast<std::size_t>(degree) + 1;
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0));
    for (std::size_t k = 0; k < t.size(); ++k) {
        std::vector<double> powers(n, 1);
        for (std::size_t i = 1; i < n; ++i) {
            powers[i] = powers[i - 1] * t[k];
        }
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                m[i][j] += powers[i] * powers[j];
            }
            m[i][n] += powers[i] * value[k];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        for (std::size_t r = i + 1; r < n; ++r) {
            pivot = std::abs(m[r][i]) > std::abs(m[pivot][i]) ? r : pivot;
        }
        std::swap(m[i], m[pivot]);
        for (std::size_t r = i + 1; r < n; ++r) {
            const double f = m[r][i] / m[i][i];
            for (std::size_t c = i; c <= n; ++c) {
                m[r][c] -= f * m[i][c];
            }
        }
    }
    std::vector<double> c(n, 0);
    for (std::size_t i = n; i-- > 0;) {
        double sum = m[i][n];
        for (std::size_t j = i + 1; j < n; ++j) {
            sum -= m[i][j] * c[j];
        }
        c[i] = sum / m[i][i];
    }
    double largest = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
        double fit = 0;
        for (std::size_t i = n; i-- > 0;) {
            fit = fit * t[k] + c[i];
        }
        largest = std::max(largest, std::abs(value[k] - fit));
    }
    return largest;
}

} // namespace

class PrintedSheetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    void cleanup() { folder_.reset(); }

    // Beside the bar's rounded ends a sheet leaves the stock unprinted, and --corners prints
    // the field there as the picture has it; --sheet label is the picture on a page of its
    // own. Read at 96 dpi, where the label lies on whole pixels: every pixel of the artwork's
    // field off its edges is white or the field's colour, every such bar pixel the bar's.
    void fieldBesideTheBar_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("fieldPrinted");
        const QStringList a4{"--sheet", "A4", "--margin", "25.4"};
        QTest::newRow("named sheet") << a4 << false;
        QTest::newRow("named sheet, corners") << a4 + QStringList{"--corners"} << true;
        QTest::newRow("stock") << QStringList{"--template", "exact.template"} << false;
        QTest::newRow("stock, corners")
            << QStringList{"--template", "exact.template", "--corners"} << true;
        QTest::newRow("sheet of one label")
            << QStringList{"--sheet", "label", "--margin", "25.4"} << true;
    }
    void fieldBesideTheBar() {
        QFETCH(QStringList, options);
        QFETCH(bool, fieldPrinted);
        writeFile(dir_.filePath("exact.template"), labelCellTemplate(QStringLiteral("0")));
        const Run run = velmoraLabel(options + QStringList{"-o", "one.pdf"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QImage label = rendered(dir_.filePath("one.pdf"), 96, QRect(96, 96, 284, 58));
        QCOMPARE(label.size(), QSize(284, 58));
        const Interior interior = interiorOfArtwork();
        QVERIFY(interior.field.size() > 300 && interior.bar.size() > 10000);
        const QRgb expected = fieldPrinted ? field : white;
        for (const QPoint& at : interior.field) {
            QVERIFY2(near(label.pixel(at), expected),
                     qPrintable(QStringLiteral("field pixel (%1, %2) is #%3")
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(label.pixel(at) & RGB_MASK, 6, 16, QChar(u'0'))));
        }
        for (const QPoint& at : interior.bar) {
            QVERIFY2(near(label.pixel(at), bar),
                     qPrintable(QStringLiteral("bar pixel (%1, %2)").arg(at.x()).arg(at.y())));
        }
    }

    // --corners shapes a sheet: bitmaps are always the whole picture and refuse it; at any
    // scale their corners keep the field's colour.
    void bitmapsKeepTheirCorners_data() {
        QTest::addColumn<int>("scale");
        QTest::newRow("natural size") << 1;
        QTest::newRow("three times") << 3;
    }
    void bitmapsKeepTheirCorners() {
        QFETCH(int, scale);
        const Run refused = velmoraLabel(
            {"--scale", QString::number(scale), "--corners", "-o", "x.png"}, dir_.path());
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("--corners goes with --sheet"), qPrintable(refused.err));
        const Run run =
            velmoraLabel({"--scale", QString::number(scale), "-o", "x.png"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QImage image(dir_.filePath("x.png"));
        QCOMPARE(image.size(), QSize(284, 58) * scale);
        for (const QPoint& corner :
             {QPoint(0, 0), QPoint(283, 0), QPoint(0, 57), QPoint(283, 57)}) {
            for (int d = 0; d < scale; ++d) {
                const QPoint at = corner * scale + QPoint(d, d);
                QCOMPARE(image.pixel(at) & RGB_MASK, field & RGB_MASK);
            }
        }
    }

    // At a printer's resolution each rounded end is a smooth curve, not the 96-dpi table's
    // steps: the first (last) pixel of the bar's colour in each row of the left (right) end,
    // over the middle 84 % of the bar's rows, lies within 1.5 pixels at 600 dpi of a
    // polynomial of degree 8 fitted to those places. (Through every row of the table, as the
    // bitmaps draw it, the left end was 3.96 pixels off.)
    void barEndsAreSmoothInPrint() {
        const Run run =
            velmoraLabel({"--sheet", "A4", "--margin", "0", "-o", "one.pdf"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const int rows = static_cast<int>(58 * 600 / 96); // the bar's whole rows at 600 dpi
        const int width = static_cast<int>(std::ceil(284 * 600.0 / 96));
        const QImage page = rendered(dir_.filePath("one.pdf"), 600, QRect(0, 0, width + 8, rows));
        QCOMPARE(page.height(), rows);
        const int first = static_cast<int>(std::lround(rows * 0.08));
        const int last = static_cast<int>(std::lround(rows * 0.92));
        for (const bool left : {true, false}) {
            std::vector<double> t;
            std::vector<double> x;
            for (int y = first; y < last; ++y) {
                std::optional<int> found;
                for (int i = 0; i < page.width() && !found; ++i) {
                    const int column = left ? i : page.width() - 1 - i;
                    if ((page.pixel(column, y) & RGB_MASK) == (bar & RGB_MASK)) {
                        found = column;
                    }
                }
                QVERIFY2(found, qPrintable(QStringLiteral("row %1 has no bar").arg(y)));
                t.push_back(2.0 * (y - first) / (last - 1 - first) - 1);
                x.push_back(*found);
            }
            const double residual = largestResidual(t, x, 8);
            qInfo("%s end: %.2f px at 600 dpi from a smooth fit", left ? "left" : "right",
                  residual);
            QVERIFY(residual <= 1.5);
        }
    }

    // --outline follows the template's round corners: the corner point of a cell with a 2 mm
    // radius stays white and its arc is drawn; a cell without one keeps its square corner.
    // A malformed radius is warned about, and its template taken with square corners.
    void outlineFollowsRoundCorners_data() {
        QTest::addColumn<QString>("round");
        QTest::addColumn<bool>("rounded");
        QTest::addColumn<bool>("warned");
        QTest::newRow("2 mm") << "2mm" << true << false;
        QTest::newRow("square") << "0" << false << false;
        QTest::newRow("malformed") << "in" << false << true;
    }
    void outlineFollowsRoundCorners() {
        QFETCH(QString, round);
        QFETCH(bool, rounded);
        QFETCH(bool, warned);
        writeFile(dir_.filePath("wide.template"), wideCellTemplate(round));
        const Run run =
            velmoraLabel({"--template", "wide.template", "--outline", "-o", "o.pdf"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.err.contains(QStringLiteral("round=\"%1\" is not a length").arg(round)),
                 warned);
        QCOMPARE(run.err.contains("its corners are taken as square"), warned);
        // 600 dpi over the first cell's top-left corner, from 19 mm, 29 mm on.
        constexpr double perMm = 600 / 25.4;
        const QPoint origin(std::lround(19 * perMm), std::lround(29 * perMm));
        const QImage image =
            rendered(dir_.filePath("o.pdf"), 600,
                     QRect(origin, QSize(std::lround(4 * perMm), std::lround(4 * perMm))));
        const auto darkNear = [&](double xMm, double yMm) {
            const QPoint centre(std::lround(xMm * perMm) - origin.x(),
                                std::lround(yMm * perMm) - origin.y());
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (qGray(image.pixel(centre + QPoint(dx, dy))) < 128) {
                        return true;
                    }
                }
            }
            return false;
        };
        // Along the top edge away from the corner the line is there either way.
        QVERIFY(darkNear(23, 30));
        QCOMPARE(darkNear(20, 30), !rounded);
        // Half-way round a 2 mm arc about (22, 32).
        const double diagonal = 2 - 2 / std::sqrt(2.0);
        QCOMPARE(darkNear(20 + diagonal, 30 + diagonal), rounded);
    }

    // Labels printed so small that their smallest lines come out below 4 pt earn one warning
    // a run, however many labels and pages; --quiet leaves it out.
    void smallPrintIsWarnedOnce_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("warning"); // empty: none
        // 38.1 mm of 75.14: 0.51 times, the 7 pt lines 3.5 pt.
        QTest::newRow("small stock")
            << QStringList{"--sheet", "A4", "--label-size", "38.1x21.2", "--labels", "5x13"}
            << "at 0.51 times their size here, so their smallest lines come out 3.5 pt high";
        QTest::newRow("narrow labels")
            << QStringList{"--sheet", "A4", "--scale-to", "40"} << "at 0.53 times their size";
        QTest::newRow("readable") << QStringList{"--sheet", "A4", "--scale-to", "43"} << "";
        QTest::newRow("natural size") << QStringList{"--sheet", "A4"} << "";
        QTest::newRow("quiet") << QStringList{"--sheet", "A4", "--scale-to", "20", "--quiet"} << "";
    }
    void smallPrintIsWarnedOnce() {
        QFETCH(QStringList, options);
        QFETCH(QString, warning);
        QByteArray csv = "number,line1,line2,line3\n";
        for (int row = 1; row <= 150; ++row) {
            csv += QByteArray::number(row) + ",LINE ONE,SMALL PRINT,MORE SMALL PRINT\n";
        }
        writeFile(dir_.filePath("labels.csv"), csv);
        const Run run = velmoraLabel(options + QStringList{"--batch", "labels.csv", "-o", "s.pdf"},
                                     dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const qsizetype warnings = run.err.count(QStringLiteral("below the 4 pt"));
        QVERIFY2(warnings == (warning.isEmpty() ? 0 : 1), qPrintable(run.err));
        QVERIFY2(run.err.contains(warning), qPrintable(run.err));
    }
};

QTEST_MAIN(PrintedSheetsTest)
#include "tst_printed_sheets.moc"
