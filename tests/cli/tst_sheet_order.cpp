// The order labels take the places of a sheet, as a user counts them down the page, on stock of
// any number of grids.
#include "tests/support/test_files.h"

#include "cli/print_options.h"
#include "label/sheet/sheet_request.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

using velmora_test::writeFile;

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run runTool(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("%s did not finish: %s", qPrintable(program), qPrintable(process.errorString()));
    }
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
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
    auto request = cli::sheetRequest(parser, options);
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
