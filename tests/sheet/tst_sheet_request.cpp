// Sheet requests at the edges of what a layout may hold: every one is either laid out or
// refused, and none overflows on the way (the suite runs under UBSan).
#include "label/sheet/page_painter.h"
#include "label/sheet/sheet_request.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(label::SheetRequest)
Q_DECLARE_METATYPE(label::SheetGeometry)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double huge = std::numeric_limits<double>::max();

label::SheetGrid grid(int columns, int rows, QSizeF cell = {20, 10}) {
    return {columns, rows, QPointF(5, 5), QSizeF(21, 11), cell, 0};
}

label::SheetRequest request(std::vector<label::SheetGrid> layouts) {
    label::SheetRequest request;
    request.layouts = std::move(layouts);
    return request;
}

} // namespace

class SheetRequestTest : public QObject {
    Q_OBJECT

private slots:
    void extremesAreLaidOutOrRefused_data() {
        QTest::addColumn<label::SheetRequest>("request");
        QTest::addColumn<QString>("problem"); // empty when the request is fine
        QTest::newRow("one grid") << request({grid(2, 3)}) << QString();
        QTest::newRow("two grids") << request({grid(2, 3), grid(1, 1)}) << QString();
        QTest::newRow("exactly the most cells")
            << request({grid(100, 100, {0.01, 0.01})}) << QString();
        QTest::newRow("no grid") << request({}) << "at least one layout";
        QTest::newRow("no columns") << request({grid(0, 3)}) << "columns and rows";
        QTest::newRow("negative rows") << request({grid(2, -1)}) << "columns and rows";
        QTest::newRow("largest int columns")
            << request({grid(std::numeric_limits<int>::max(), std::numeric_limits<int>::max())})
            << "columns and rows";
        QTest::newRow("one cell past the most")
            << request({grid(10000, 1), grid(1, 1)}) << "at most 10000 labels a page, not 10001";
        QTest::newRow("many grids of the most each")
            << request(std::vector<label::SheetGrid>(10000, grid(10000, 10000)))
            << "at most 10000 labels a page";
        QTest::newRow("too many grids") << request(std::vector<label::SheetGrid>(10001, grid(1, 1)))
                                        << "at most 10000 labels a page";
        QTest::newRow("NaN cell") << request({grid(1, 1, {notANumber, 10})}) << "cell size";
        QTest::newRow("infinite cell")
            << request({grid(1, 1, {std::numeric_limits<double>::infinity(), 10})}) << "cell size";
        QTest::newRow("zero cell") << request({grid(1, 1, {0, 10})}) << "cell size";
        auto far = grid(1, 1);
        far.origin = QPointF(huge, 0);
        QTest::newRow("corner beyond any page") << request({far}) << "first cell's corner";
        auto negative = grid(1, 1);
        negative.pitch = QSizeF(-1, 1);
        QTest::newRow("negative pitch") << request({negative}) << "pitch";
        auto margin = grid(1, 1);
        margin.markupMargin = 5;
        QTest::newRow("margin eating the cell") << request({margin}) << "markup margin";
        auto page = request({grid(1, 1)});
        page.page = QSizeF(5081, 10);
        QTest::newRow("page too large") << page << "page size";
        auto first = request({grid(2, 3)});
        first.first = 7;
        QTest::newRow("first past the page") << first << "from 1 to 6";
        first.first = std::numeric_limits<int>::min();
        QTest::newRow("first far below") << first << "from 1 to 6";
        auto skipped = request({grid(2, 3)});
        skipped.skipped = {1, 3, 4, 6};
        QTest::newRow("places skipped here and there") << skipped << QString();
        skipped.first = 3;
        skipped.skipped = {1, 2, 3, 4, 6};
        QTest::newRow("one place free after first") << skipped << QString();
        skipped.skipped = {3, 4, 5, 6};
        QTest::newRow("no place free after first") << skipped << "no free place";
        skipped.first = 1;
        skipped.skipped = {4, 2};
        QTest::newRow("skipped out of order") << skipped << "each once and in order";
        skipped.skipped = {2, 2};
        QTest::newRow("skipped twice") << skipped << "each once and in order";
        skipped.skipped = {7};
        QTest::newRow("skipped past the page") << skipped << "from 1 to 6";
        skipped.skipped = {0};
        QTest::newRow("skipped before the page") << skipped << "from 1 to 6";
        auto copies = request({grid(2, 3)});
        copies.copies = std::numeric_limits<int>::max();
        QTest::newRow("copies without end") << copies << "copies must be";
        copies.copies = 0;
        QTest::newRow("no copies") << copies << "copies must be";
        auto offset = request({grid(2, 3)});
        offset.offset = QPointF(-huge, 0);
        QTest::newRow("offset off any page") << offset << "offset";
        offset.offset = QPointF(notANumber, 0);
        QTest::newRow("NaN offset") << offset << "offset";
    }
    void extremesAreLaidOutOrRefused() {
        QFETCH(label::SheetRequest, request);
        QFETCH(QString, problem);
        const std::optional<QString> found = label::requestProblem(request);
        if (!problem.isEmpty()) {
            QVERIFY(found);
            QVERIFY2(found->contains(problem), qPrintable(*found));
            return;
        }
        QVERIFY2(!found, qPrintable(found.value_or(QString())));
        const std::vector<label::SheetCell> cells = label::pageCells(request);
        qint64 expected = 0;
        for (const label::SheetGrid& each : request.layouts) {
            expected += each.cells();
        }
        QCOMPARE(static_cast<qint64>(cells.size()), expected);
        // The last place of the largest run still has a page and a cell.
        const qint64 last = std::numeric_limits<qint64>::max() / 2;
        const label::SheetPlace place =
            label::placeOf(request, static_cast<qint64>(cells.size()), last);
        QVERIFY(place.cell >= 0 && place.cell < static_cast<qint64>(cells.size()));
        QVERIFY(place.page >= 0);
    }

    // Cells fill across then down, down the page; the first position skips whole cells of the
    // first page only; copies take consecutive places.
    void placesFollowGridsFirstAndCopies() {
        auto twoGrids = request({grid(2, 2), grid(3, 1)});
        twoGrids.layouts[1].origin = QPointF(5, 100);
        twoGrids.offset = QPointF(1, -2);
        const std::vector<label::SheetCell> cells = label::pageCells(twoGrids);
        QCOMPARE(cells.size(), std::size_t{7});
        QCOMPARE(cells[1].rect.topLeft(), QPointF(5 + 21 + 1, 5 - 2));
        QCOMPARE(cells[2].rect.topLeft(), QPointF(5 + 1, 5 + 11 - 2));
        QCOMPARE(cells[4].layout, std::size_t{1});
        QCOMPARE(cells[6].rect.topLeft(), QPointF(5 + 2 * 21 + 1, 100 - 2));
        twoGrids.first = 6;
        QCOMPARE(label::placeOf(twoGrids, 7, 0).cell, 5);
        QCOMPARE(label::placeOf(twoGrids, 7, 2).page, 1);
        QCOMPARE(label::placeOf(twoGrids, 7, 2).cell, 0);
    }

    // Skipped places of the first page are stepped over wherever they lie, before or after
    // `first`; later pages are whole.
    void placesStepOverSkippedOnes() {
        auto skipping = request({grid(3, 2)});
        skipping.first = 2;
        skipping.skipped = {1, 3, 4, 6};
        QVERIFY(!label::requestProblem(skipping));
        // Free: 2 and 5 of the first page, then every place.
        const QList<QPair<qint64, qint64>> expected{{0, 1}, {0, 4}, {1, 0}, {1, 5}, {2, 0}};
        const QList<qint64> labels{0, 1, 2, 7, 8};
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const label::SheetPlace place = label::placeOf(skipping, 6, labels[i]);
            QCOMPARE(qMakePair(place.page, place.cell), expected[i]);
        }
    }

    // The grid of a margin and a gap never counts past what a page may hold, however small
    // the label: the count stops at one more than the most, and the request is refused.
    void marginGridsStopCounting_data() {
        QTest::addColumn<label::SheetGeometry>("geometry");
        QTest::addColumn<bool>("fits");
        QTest::newRow("A4") << label::SheetGeometry{} << true;
        QTest::newRow("largest sheet, tiny label")
            << label::SheetGeometry{{5080, 5080}, {0, 0, 0, 0}, {0, 0}, 0.01} << false;
        QTest::newRow("vanishing label")
            << label::SheetGeometry{{210, 297}, {10, 10, 10, 10}, {2, 2}, 1e-9} << false;
        QTest::newRow("denormal label")
            << label::SheetGeometry{{5080, 5080}, {0, 0, 0, 0}, {0, 0}, 4.9e-324} << false;
        QTest::newRow("NaN label")
            << label::SheetGeometry{{210, 297}, {10, 10, 10, 10}, {2, 2}, notANumber} << false;
        QTest::newRow("widest gaps the options take")
            << label::SheetGeometry{{5080, 5080}, {0, 0, 0, 0}, {1000, 1000}, 1} << true;
        // One label fits, but a pitch no page holds is refused all the same.
        QTest::newRow("huge gap")
            << label::SheetGeometry{{5080, 5080}, {0, 0, 0, 0}, {huge, huge}, 1} << false;
    }
    void marginGridsStopCounting() {
        QFETCH(label::SheetGeometry, geometry);
        QFETCH(bool, fits);
        const label::SheetGrid grid = label::marginGrid(geometry);
        QVERIFY(grid.columns >= 0 && grid.columns <= label::mostCellsPerPage + 1);
        QVERIFY(grid.rows >= 0 && grid.rows <= label::mostCellsPerPage + 1);
        label::SheetRequest request;
        request.page = geometry.sheet;
        request.layouts = {grid};
        QCOMPARE(!label::requestProblem(request), fits);
    }

    // A cell of the label's own aspect is filled; another holds the largest label that fits,
    // centred, inside the markup margin.
    void labelsFitTheirCells() {
        auto request = ::request({grid(1, 1, {label::naturalWidthMm, label::naturalHeightMm})});
        const label::SheetCell own = label::pageCells(request).front();
        QCOMPARE(label::labelPlace(request, own), own.rect);
        request.layouts = {grid(1, 1, {100, 100})};
        request.layouts[0].markupMargin = 2;
        const label::SheetCell square = label::pageCells(request).front();
        const QRectF place = label::labelPlace(request, square);
        QCOMPARE(place.width(), 96.0);
        QVERIFY(std::abs(place.height() - 96.0 * 58 / 284) < 1e-9);
        QCOMPARE(place.center(), square.rect.center());
    }

    // The page painter draws on any painter: here a picture at 20 pixels a millimetre, two
    // grids, a label in the second grid's cell only, fitted into a cell of another shape, with
    // the cell's outline.
    void pagePaintsOnAnyPainter() {
        constexpr double perMm = 20;
        auto request = ::request(
            {grid(1, 1, {label::naturalWidthMm, label::naturalHeightMm}), grid(1, 1, {80, 25})});
        request.page = QSizeF(100, 60);
        request.layouts[1].origin = QPointF(5, 30);
        request.outline = true;
        QImage page((request.page * perMm).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.scale(perMm, perMm);
            label::paintPage(painter, request, label::pageCells(request),
                             {{1, 0, label::defaultTexts()}});
        }
        const auto at = [&](QPointF mm) { return page.pixel((mm * perMm).toPoint()); };
        const QRgb white = qRgb(255, 255, 255);
        const QRectF first = label::pageCells(request)[0].rect;
        const QRectF second = label::pageCells(request)[1].rect;
        QCOMPARE(at(first.center()), white);
        QCOMPARE(at(first.topLeft() + QPointF(2, 0)), white);
        const QRectF place = label::labelPlace(request, label::pageCells(request)[1]);
        const QRgb bar = at(QPointF(place.center().x(), place.top() + 1));
        QVERIFY(qRed(bar) > 2 * qGreen(bar));
        // Above the fitted label the cell is empty, and its edge is outlined.
        QCOMPARE(at(second.topLeft() + QPointF(40, 2)), white);
        QVERIFY(qGray(at(second.topLeft() + QPointF(40, 0))) < 128);
    }
};

QTEST_MAIN(SheetRequestTest)
#include "tst_sheet_request.moc"
