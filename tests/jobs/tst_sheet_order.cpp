// The order labels take the places of a sheet, as a user counts them down the page: on stock of
// any number of grids, with places used before, copies one after another or collated, and each
// label mirrored in its own cell.
#include "tests/support/program_run.h"
#include "tests/support/test_files.h"

#include "cli/print_options.h"
#include "label/sheet/sheet_request.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using velmora_test::writeFile;

using velmora_test::Run;

Run runTool(const QString& program, const QStringList& arguments, const QString& folder) {
    return velmora_test::runProgram(program, arguments, folder);
}

Run velmoraLabel(const QStringList& arguments, const QString& folder) {
    return runTool(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments, folder);
}

// A template file of the catalogue's format holding one template of these layouts, each
// "nx ny x0 y0 dx dy" in millimetres, of cells `width` × `height` mm.
QByteArray stock(double width, double height, const QStringList& layouts,
                 const QString& page = QStringLiteral("A4")) {
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Glabels-templates>\n";
    xml += QStringLiteral(
               "  <Template brand=\"Test\" part=\"Order\" size=\"%1\">\n"
               "    <Label-rectangle id=\"0\" width=\"%2mm\" height=\"%3mm\" round=\"0\">\n")
               .arg(page)
               .arg(width)
               .arg(height)
               .toUtf8();
    for (const QString& layout : layouts) {
        const QStringList f = layout.split(u' ');
        xml += QStringLiteral("      <Layout nx=\"%1\" ny=\"%2\" x0=\"%3mm\" y0=\"%4mm\" "
                              "dx=\"%5mm\" dy=\"%6mm\"/>\n")
                   .arg(f[0], f[1], f[2], f[3], f[4], f[5])
                   .toUtf8();
    }
    xml += "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n";
    return xml;
}

// The request the options give, as the program reads them.
label::SheetRequest requestOf(const QStringList& arguments) {
    const cli::PrintOptions options;
    QCommandLineParser parser;
    parser.addOptions(options.all());
    if (!parser.parse(QStringList{QStringLiteral("velmora-label")} + arguments)) {
        qFatal("%s", qPrintable(parser.errorText()));
    }
    QStringList warnings;
    auto request = cli::sheetRequest(parser, options, warnings);
    if (const auto* problem = std::get_if<QString>(&request)) {
        qFatal("%s", qPrintable(*problem));
    }
    return std::get<label::SheetRequest>(std::move(request));
}

QList<QPointF> cornersOf(const std::vector<label::SheetCell>& cells) {
    QList<QPointF> corners;
    for (const label::SheetCell& cell : cells) {
        corners << cell.rect.topLeft();
    }
    return corners;
}

bool near(const QList<QPointF>& a, const QList<QPointF>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 1e-6 || std::abs(a[i].y() - b[i].y()) > 1e-6) {
            return false;
        }
    }
    return true;
}

QString inWords(const QList<QPointF>& corners) {
    QStringList words;
    for (const QPointF& corner : corners) {
        words << QStringLiteral("(%1,%2)").arg(corner.x()).arg(corner.y());
    }
    return words.join(u' ');
}

// Rows whose line1 is a word of its own, LBL1, LBL2 …, to be found on the page.
QByteArray rows(int count) {
    QByteArray csv = "number,line1\n";
    for (int row = 1; row <= count; ++row) {
        csv += QStringLiteral("%1,LBL%1\n").arg(row).toUtf8();
    }
    return csv;
}

// For each cell of one page, the LBL word whose middle lies in it ("" for an empty cell), from
// the words poppler finds and their boxes in points.
QStringList wordsByCell(const QString& pdf, int page, const QList<QRectF>& cells) {
    const QString number = QString::number(page);
    const QString html = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                   {"-bbox", "-f", number, "-l", number, pdf, "-"},
                                                   QDir::currentPath())
                                               .out);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">(LBL\\d+)</word>"));
    QStringList found(cells.size());
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const double mmPerPt = 25.4 / 72;
        const QPointF middle((m.captured(1).toDouble() + m.captured(3).toDouble()) / 2 * mmPerPt,
                             (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2 * mmPerPt);
        for (qsizetype cell = 0; cell < cells.size(); ++cell) {
            if (cells[cell].contains(middle)) {
                found[cell] += m.captured(5);
            }
        }
    }
    return found;
}

// A part of one page, in millimetres from its top-left corner, at 254 dpi: 10 pixels a
// millimetre, so that a cell on whole millimetres is whole pixels.
QImage rendered(const QString& pdf, const QRectF& area) {
    constexpr double perMm = 10;
    const QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"),
            {"-r", "254", "-f", "1", "-l", "1", "-png", "-singlefile", "-x",
             QString::number(std::lround(area.x() * perMm)), "-y",
             QString::number(std::lround(area.y() * perMm)), "-W",
             QString::number(std::lround(area.width() * perMm)), "-H",
             QString::number(std::lround(area.height() * perMm)), pdf, root},
            QDir::currentPath());
    return QImage(root + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return 255;
    }
    long long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
        }
    }
    return static_cast<double>(total) / (3.0 * a.width() * a.height());
}

// Six wide cells of 90 × 30 mm, two across and three down, from one grid.
QList<QRectF> sixCells() {
    QList<QRectF> cells;
    for (int place = 0; place < 6; ++place) {
        const int column = place % 2;
        const int row = place / 2;
        cells << QRectF(10 + column * 100, 20 + row * 40, 90, 30);
    }
    return cells;
}
const QStringList sixCellGrid{"2 3 10 20 100 40"};

} // namespace

class SheetOrderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    void cleanup() { folder_.reset(); }

    // Whatever grids a template draws its cells with, and in whatever order it lists them,
    // the places run down the page by the cells' tops, then left to right; tops within
    // 0.01 mm of a row's first are that row.
    void placesFollowTheReadingOrder_data() {
        QTest::addColumn<QStringList>("layouts");
        QTest::addColumn<QList<QPointF>>("corners"); // in reading order
        QTest::newRow("one grid, across then down")
            << QStringList{"2 2 10 10 50 20"}
            << QList<QPointF>{{10, 10}, {60, 10}, {10, 30}, {60, 30}};
        // Strips of two grids, one between the other's, as on spin-label stock.
        QTest::newRow("interleaved strips")
            << QStringList{"1 3 20 10 0 80", "1 3 20 25 0 80"}
            << QList<QPointF>{{20, 10}, {20, 25}, {20, 90}, {20, 105}, {20, 170}, {20, 185}};
        QTest::newRow("two grids side by side")
            << QStringList{"1 2 110 10 0 40", "1 2 10 10 0 40"}
            << QList<QPointF>{{10, 10}, {110, 10}, {10, 50}, {110, 50}};
        QTest::newRow("the lower grid listed first")
            << QStringList{"2 1 10 200 100 0", "1 2 60 10 0 30"}
            << QList<QPointF>{{60, 10}, {60, 40}, {10, 200}, {110, 200}};
        QTest::newRow("tops within 0.01 mm are one row")
            << QStringList{"1 1 110 10 0 0", "1 1 10 10.008 0 0"}
            << QList<QPointF>{{10, 10.008}, {110, 10}};
        QTest::newRow("tops 0.02 mm apart are two rows")
            << QStringList{"1 1 110 10 0 0", "1 1 10 10.02 0 0"}
            << QList<QPointF>{{110, 10}, {10, 10.02}};
        // Three grids whose rows mesh: each row takes cells of all three.
        QTest::newRow("three meshed grids")
            << QStringList{"1 2 70 10 0 30", "1 2 10 10 0 30", "1 2 130 10 0 30"}
            << QList<QPointF>{{10, 10}, {70, 10}, {130, 10}, {10, 40}, {70, 40}, {130, 40}};
    }
    void placesFollowTheReadingOrder() {
        QFETCH(QStringList, layouts);
        QFETCH(QList<QPointF>, corners);
        writeFile(dir_.filePath("order.template"), stock(40, 10, layouts));
        const QList<QPointF> found =
            cornersOf(label::pageCells(requestOf({"--template", dir_.filePath("order.template")})));
        QVERIFY2(near(found, corners), qPrintable(inWords(found)));
    }

    // The program fills and counts --first in that order: on interleaved strips, label 1 at
    // place 2 is the second strip from the top, and so on down the page.
    void labelsAndFirstCountDownThePage() {
        writeFile(dir_.filePath("strips.template"),
                  stock(90, 12, {"1 3 20 10 0 80", "1 3 20 40 0 80"}));
        writeFile(dir_.filePath("rows.csv"), rows(5));
        const Run run = velmoraLabel(
            {"--batch", "rows.csv", "--template", "strips.template", "--first", "2", "-o", "s.pdf"},
            dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QList<QRectF> strips;
        for (const double top : {10, 40, 90, 120, 170, 200}) {
            strips << QRectF(20, top, 90, 12);
        }
        QCOMPARE(wordsByCell(dir_.filePath("s.pdf"), 1, strips),
                 (QStringList{"", "LBL1", "LBL2", "LBL3", "LBL4", "LBL5"}));
    }

    // --skip leaves places of the first sheet empty, counted from place 1 whatever --first
    // says; later sheets are whole; the summary names the next free place after the last
    // label, with the skipped places still ahead of it.
    void skippedPlacesStayEmpty_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QStringList>("firstSheet");
        QTest::addColumn<QStringList>("secondSheet"); // empty: no second sheet
        QTest::addColumn<QString>("next");
        QTest::newRow("places here and there")
            << QStringList{"--skip", "2,5"} << 2 << QStringList{"LBL1", "", "LBL2", "", "", ""}
            << QStringList{} << "next: --first 4 --skip 5";
        QTest::newRow("with --first, ranges in any order")
            << QStringList{"--first", "2", "--skip", "5-6,3"} << 3
            << QStringList{"", "LBL1", "", "LBL2", "", ""}
            << QStringList{"LBL3", "", "", "", "", ""} << "next: --first 2";
        QTest::newRow("skipped places before --first change nothing")
            << QStringList{"--first", "4", "--skip", "1-2"} << 2
            << QStringList{"", "", "", "LBL1", "LBL2", ""} << QStringList{} << "next: --first 6";
        QTest::newRow("the last free place taken: a fresh sheet next")
            << QStringList{"--skip", "1-4,6"} << 1 << QStringList{"", "", "", "", "LBL1", ""}
            << QStringList{} << "next: --first 1";
        QTest::newRow("copies step over skipped places")
            << QStringList{"--skip", "2", "--copies", "2"} << 2
            << QStringList{"LBL1", "", "LBL1", "LBL2", "LBL2", ""} << QStringList{}
            << "next: --first 6";
        QTest::newRow("collated copies too")
            << QStringList{"--skip", "2", "--copies", "2", "--collate"} << 2
            << QStringList{"LBL1", "", "LBL2", "LBL1", "LBL2", ""} << QStringList{}
            << "next: --first 6";
    }
    void skippedPlacesStayEmpty() {
        QFETCH(QStringList, options);
        QFETCH(int, labels);
        QFETCH(QStringList, firstSheet);
        QFETCH(QStringList, secondSheet);
        QFETCH(QString, next);
        writeFile(dir_.filePath("six.template"), stock(90, 30, sixCellGrid));
        writeFile(dir_.filePath("rows.csv"), rows(labels));
        const Run run = velmoraLabel(
            QStringList{"--batch", "rows.csv", "--template", "six.template", "-o", "s.pdf"} +
                options,
            dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(next + u'\n'), qPrintable(run.err));
        const QString pdf = dir_.filePath("s.pdf");
        QCOMPARE(wordsByCell(pdf, 1, sixCells()), firstSheet);
        if (!secondSheet.isEmpty()) {
            QCOMPARE(wordsByCell(pdf, 2, sixCells()), secondSheet);
        }
    }

    // A list that leaves the first sheet no place, or names a place it lacks, is a usage
    // error that says what to give.
    void skipListsThatCannotBeUsed_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::newRow("every place")
            << QStringList{"--skip", "1-6"} << "--skip 1-6 leaves no place of the first sheet free";
        QTest::newRow("every place from --first on")
            << QStringList{"--first", "3", "--skip", "6,3-5"} << "leaves no place";
        QTest::newRow("past the sheet")
            << QStringList{"--skip", "2,7"} << "--skip takes places from 1 to 6";
        QTest::newRow("range backwards") << QStringList{"--skip", "4-2"} << "--skip takes places";
        QTest::newRow("place 0") << QStringList{"--skip", "0"} << "--skip takes places";
        QTest::newRow("empty part") << QStringList{"--skip", "1,,2"} << "--skip takes places";
        QTest::newRow("two dashes") << QStringList{"--skip", "1-2-3"} << "--skip takes places";
    }
    void skipListsThatCannotBeUsed() {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        writeFile(dir_.filePath("six.template"), stock(90, 30, sixCellGrid));
        const Run run = velmoraLabel(
            QStringList{"--template", "six.template", "-o", "s.pdf"} + options, dir_.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(dir_.filePath("s.pdf")));
    }

    // --copies repeats each label where it stands; --collate repeats the whole run, a failed
    // row leaving its place empty in every pass and told once.
    void copiesOneAfterAnotherOrCollated_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("firstSheet");
        QTest::addColumn<QStringList>("secondSheet");
        QTest::newRow("each label in turn")
            << QStringList{"--copies", "3"} << QStringList{"LBL1", "LBL1", "LBL1", "", "", ""}
            << QStringList{"LBL3", "LBL3", "LBL3", "", "", ""};
        QTest::newRow("collated") << QStringList{"--copies", "3", "--collate"}
                                  << QStringList{"LBL1", "", "LBL3", "LBL1", "", "LBL3"}
                                  << QStringList{"LBL1", "", "LBL3", "", "", ""};
    }
    void copiesOneAfterAnotherOrCollated() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, firstSheet);
        QFETCH(QStringList, secondSheet);
        writeFile(dir_.filePath("six.template"), stock(90, 30, sixCellGrid));
        writeFile(dir_.filePath("rows.csv"), "number,line1,background\n1,LBL1,0\n2,LBL2,9\n"
                                             "3,LBL3,0\n");
        const Run run = velmoraLabel(
            QStringList{"--batch", "rows.csv", "--template", "six.template", "-o", "c.pdf"} +
                options,
            dir_.path());
        QCOMPARE(run.exitCode, 1); // the row of background 9
        QCOMPARE(run.err.count("rows.csv:3:"), 1);
        QVERIFY2(run.err.contains("6 labels on 2 pages"), qPrintable(run.err));
        const QString pdf = dir_.filePath("c.pdf");
        QCOMPARE(wordsByCell(pdf, 1, sixCells()), firstSheet);
        QCOMPARE(wordsByCell(pdf, 2, sixCells()), secondSheet);
    }

    // --mirror draws each label as its mirror image left to right, in the very place of the
    // label unmirrored: in a wide cell and turned in a tall one.
    void mirroredLabelsKeepTheirCells_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QRectF>("cell");
        QTest::newRow("wide cells") << stock(90, 30, sixCellGrid) << QRectF(110, 60, 90, 30);
        QTest::newRow("tall cells, turned")
            << stock(30, 90, {"3 1 20 30 40 0"}) << QRectF(60, 30, 30, 90);
    }
    void mirroredLabelsKeepTheirCells() {
        QFETCH(QByteArray, xml);
        QFETCH(QRectF, cell);
        writeFile(dir_.filePath("m.template"), xml);
        writeFile(dir_.filePath("rows.csv"), rows(4));
        QImage images[2];
        for (const bool mirror : {false, true}) {
            QStringList arguments{"--batch", "rows.csv", "--template", "m.template",
                                  "-o",      "m.pdf",    "--force"};
            if (mirror) {
                arguments << "--mirror";
            }
            const Run run = velmoraLabel(arguments, dir_.path());
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            images[mirror ? 1 : 0] = rendered(dir_.filePath("m.pdf"), cell);
        }
        const QImage flipped = images[0].mirrored(true, false);
        // Antialiased edges and the glyphs' hinting may differ a little; a label drawn as it
        // was, or moved by a pixel, differs by far more.
        const double mirrored = meanDifference(images[1], flipped);
        const double moved =
            meanDifference(images[1].copy(1, 0, images[1].width() - 1, images[1].height()),
                           flipped.copy(0, 0, flipped.width() - 1, flipped.height()));
        QVERIFY2(mirrored < 1.0, qPrintable(QString::number(mirrored)));
        QVERIFY2(moved > 2 * mirrored, qPrintable(QString::number(moved)));
        const double unchanged = meanDifference(images[1], images[0]);
        QVERIFY2(unchanged > 4 * mirrored, qPrintable(QString::number(unchanged)));
    }

    // The installed catalogue's spin-label stock: two grids of strips, one between the other's,
    // taken down the page as the figures of the template place them.
    void installedSpinLabelsCountDownThePage() {
        if (!QFile::exists("/usr/share/libglabels-3.0/templates/online-templates.xml") &&
            qEnvironmentVariable("CI") != u"true") {
            QSKIP("glabels-data is not installed");
        }
        const label::SheetRequest request =
            requestOf({"--template", "Online Labels:OL9600 (spin label)"});
        // Its layouts: 1 x 3 from 3.14 in and from 3.723 in, each 3.167 in down.
        QList<double> tops;
        for (int row = 0; row < 3; ++row) {
            tops << (3.14 + row * 3.167) * 25.4 << (3.723 + row * 3.167) * 25.4;
        }
        const std::vector<label::SheetCell> cells = label::pageCells(request);
        QCOMPARE(static_cast<qsizetype>(cells.size()), tops.size());
        for (qsizetype place = 0; place < tops.size(); ++place) {
            const label::SheetCell& cell = cells[static_cast<std::size_t>(place)];
            QVERIFY2(
                std::abs(cell.rect.top() - tops[place]) < 0.01,
                qPrintable(QStringLiteral("place %1 at %2 mm").arg(place).arg(cell.rect.top())));
            QCOMPARE(cell.layout, static_cast<std::size_t>(place % 2));
        }
    }
};

QTEST_MAIN(SheetOrderTest)
#include "tst_sheet_order.moc"
