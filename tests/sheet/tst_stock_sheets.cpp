// The requests a user picks by stock: a commercial template's grids as the template gives them,
// a named paper at the default margins, and a page of one label that the label always fits.
#include "label/sheet/sheet_request.h"
#include "label/sheet/stock_sheets.h"

#include <QTest>

#include <cmath>

namespace {

constexpr double pointMm = 25.4 / 72;

// Avery L7160's figures in points, as the catalogue gives them, and a second grid below it as
// stock of interleaved strips has.
label::stock::StockTemplate twoGridStock() {
    label::stock::StockTemplate stock;
    stock.brand = QStringLiteral("Test");
    stock.part = QStringLiteral("2G");
    stock.page = QSizeF(210, 297);
    stock.cell = QSizeF(181.4 * pointMm, 108.0 * pointMm);
    stock.round = 5 * pointMm;
    stock.markupMargin = 5 * pointMm;
    stock.layouts = {
        {3, 7, QPointF(21.2 * pointMm, 43.9 * pointMm), 187.2 * pointMm, 108.0 * pointMm},
        {2, 1, QPointF(30, 280), 70, 0}};
    return stock;
}

bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

class StockSheetsTest : public QObject {
    Q_OBJECT

private slots:
    // Each layout becomes one grid of the template's cell, markup margin and corners, on the
    // template's page, counted in reading order across both.
    void stockGivesItsGrids() {
        const label::stock::StockTemplate stock = twoGridStock();
        const label::SheetRequest request = label::sheetOfStock(stock);
        QCOMPARE(request.page, stock.page);
        QCOMPARE(request.layouts.size(), std::size_t{2});
        for (std::size_t i = 0; i < request.layouts.size(); ++i) {
            const label::SheetGrid& grid = request.layouts[i];
            const label::stock::StockLayout& layout = stock.layouts[static_cast<qsizetype>(i)];
            QCOMPARE(grid.columns, layout.columns);
            QCOMPARE(grid.rows, layout.rows);
            QCOMPARE(grid.origin, layout.firstCell);
            QCOMPARE(grid.pitch, QSizeF(layout.across, layout.down));
            QCOMPARE(grid.cell, stock.cell);
            QCOMPARE(grid.markupMargin, stock.markupMargin);
            QCOMPARE(grid.round, stock.round);
        }
        QVERIFY(!request.corners);
        QVERIFY(!label::requestProblem(request));
        const std::vector<label::SheetCell> cells = label::pageCells(request);
        QCOMPARE(static_cast<qint64>(cells.size()), stock.perSheet());
        // Place 5 is the middle of the second row; the second grid's cells come last.
        QVERIFY(near(cells[4].rect.left(), (21.2 + 187.2) * pointMm));
        QVERIFY(near(cells[4].rect.top(), (43.9 + 108.0) * pointMm));
        QCOMPARE(cells.back().layout, std::size_t{1});
        QCOMPARE(cells.back().rect.topLeft(), QPointF(100, 280));
    }

    // A named paper holds as many natural-size labels as fit inside 10 mm margins and 2 mm
    // gaps; a paper too small for one is refused rather than laid out empty.
    void paperHoldsLabelsAtTheDefaultMargins_data() {
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("A4") << QSizeF(210, 297) << 2 << 16;
        QTest::newRow("Letter") << QSizeF(215.9, 279.4) << 2 << 15;
        QTest::newRow("A6") << QSizeF(105, 148) << 1 << 7;
        QTest::newRow("narrower than a label") << QSizeF(90, 148) << 0 << 7;
    }
    void paperHoldsLabelsAtTheDefaultMargins() {
        QFETCH(QSizeF, paper);
        QFETCH(int, columns);
        QFETCH(int, rows);
        const label::SheetRequest request = label::sheetOfPaper(paper);
        QCOMPARE(request.page, paper);
        QCOMPARE(request.layouts.size(), std::size_t{1});
        const label::SheetGrid& grid = request.layouts.front();
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.rows, rows);
        QCOMPARE(grid.origin, QPointF(10, 10));
        QCOMPARE(grid.cell, QSizeF(label::naturalWidthMm, label::naturalHeightMm));
        QCOMPARE(grid.pitch, QSizeF(label::naturalWidthMm + 2, label::naturalHeightMm + 2));
        QVERIFY(!request.corners);
        QCOMPARE(!label::requestProblem(request), columns > 0);
    }

    // One label a page, at any margin and width: the page is rounded up to a hundredth of a
    // millimetre and always holds exactly the one label, with the picture's corners.
    void labelPageHoldsOneLabel_data() {
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<double>("width");
        QTest::addColumn<QSizeF>("page");
        QTest::newRow("natural") << QMarginsF() << label::naturalWidthMm << QSizeF(75.15, 15.35);
        QTest::newRow("margins") << QMarginsF(1, 2, 3, 4) << label::naturalWidthMm
                                 << QSizeF(79.15, 21.35);
        QTest::newRow("scaled") << QMarginsF() << 100.0 << QSizeF(100, 20.43);
        QTest::newRow("tiny") << QMarginsF(0.5, 0.5, 0.5, 0.5) << 0.3 << QSizeF(1.3, 1.07);
    }
    void labelPageHoldsOneLabel() {
        QFETCH(QMarginsF, margins);
        QFETCH(double, width);
        QFETCH(QSizeF, page);
        const label::SheetRequest request = label::labelPages(margins, width);
        QVERIFY(near(request.page.width(), page.width()));
        QVERIFY(near(request.page.height(), page.height()));
        QCOMPARE(request.layouts.size(), std::size_t{1});
        const label::SheetGrid& grid = request.layouts.front();
        QCOMPARE(grid.cells(), 1);
        QCOMPARE(grid.origin, QPointF(margins.left(), margins.top()));
        QCOMPARE(grid.cell.width(), width);
        QVERIFY(request.corners);
        QVERIFY(!label::requestProblem(request));
    }

    void labelPagesDefaultToTheNaturalLabel() {
        const label::SheetRequest request = label::labelPages();
        QVERIFY(near(request.page.width(), 75.15));
        QVERIFY(near(request.page.height(), 15.35));
        QCOMPARE(request.layouts.front().origin, QPointF());
    }
};

QTEST_MAIN(StockSheetsTest)
#include "tst_stock_sheets.moc"
