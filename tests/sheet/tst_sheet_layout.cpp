// Where labels and their crop marks go on a sheet.
#include "label/sheet/sheet_layout.h"

#include <QTest>

#include <cmath>

// Lets a SheetGeometry sit in a QVariant, which is how QTest::addColumn and QFETCH carry it from
// the data table into the test.
Q_DECLARE_METATYPE(label::SheetGeometry)

class SheetLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void marksStayOutsideEveryLabel_data() {
        QTest::addColumn<label::SheetGeometry>("geometry");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("marks"); // on the first label
        // With margin or gap on each side, the four corners have two marks each, eight in all. The
        // gap is added once to the printable size, as the last label needs none after it: (277 +
        // 2) / 17.35 gives 16 rows.
        QTest::newRow("A4 defaults") << label::SheetGeometry{} << 2 << 16 << 8;
        // (277 + 0) / 15.35 rows, but marks only toward the margins.
        QTest::newRow("no gaps") << label::SheetGeometry{{210, 297}, {10, 10, 10, 10}, {0, 0}} << 2
                                 << 18 << 4;
        // With labels flush to the sheet's edges, marks fit only in the gaps: the first label
        // keeps the four that point right or down.
        QTest::newRow("no margin")
            << label::SheetGeometry{{210, 297}, {0, 0, 0, 0}, {2, 2}} << 2 << 17 << 4;
        QTest::newRow("wide gaps, small labels")
            << label::SheetGeometry{{100, 60}, {5, 5, 5, 5}, {10, 6}, 20} << 3 << 5 << 8;
        // The printable area equals one label, so rounding in the division must not bring the
        // count down to 0.
        QTest::newRow("one label, exactly")
            << label::SheetGeometry{{label::naturalWidthMm + 2, label::naturalHeightMm + 2},
                                    {1, 1, 1, 1}}
            << 1 << 1 << 8;
        // Margins of their own on each side: 8 above, 13 right, 9 below, 12 left.
        QTest::newRow("per side") << label::SheetGeometry{{210, 297}, {12, 8, 13, 9}, {2, 2}} << 2
                                  << 16 << 8;
    }
    void marksStayOutsideEveryLabel() {
        QFETCH(label::SheetGeometry, geometry);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, marks);
        const label::SheetLayout layout(geometry);
        QCOMPARE(layout.columns(), columns);
        QCOMPARE(layout.rows(), rows);
        QCOMPARE(layout.sheetsFor(layout.perSheet() + 1), 2);
        QCOMPARE(layout.labelRect(0).topLeft(),
                 QPointF(geometry.margins.left(), geometry.margins.top()));
        const QRectF sheet(QPointF(), geometry.sheet);
        for (int cell = 0; cell < layout.perSheet(); ++cell) {
            const QRectF place = layout.labelRect(cell);
            QVERIFY(sheet.contains(place));
            for (const QLineF& mark : layout.cropMarks(cell)) {
                // A mark may run in either direction, so normalized() puts left before right and
                // top before bottom. The extent has no width or no height, and QRectF::contains()
                // and intersects() answer false for such a rectangle, hence the comparisons by
                // hand.
                const QRectF extent = QRectF(mark.p1(), mark.p2()).normalized();
                QVERIFY(extent.left() >= 0 && extent.top() >= 0 &&
                        extent.right() <= geometry.sheet.width() &&
                        extent.bottom() <= geometry.sheet.height());
                // Along an edge of its own label, half a millimetre beyond the corner.
                const bool across = mark.dy() == 0;
                QVERIFY(across || mark.dx() == 0);
                // Measured from the mark's first point, which has to be the end nearer the label:
                // from the far end the mark's length would add to the 0.5.
                const double gap = across ? std::min(std::abs(mark.x1() - place.left()),
                                                     std::abs(mark.x1() - place.right()))
                                          : std::min(std::abs(mark.y1() - place.top()),
                                                     std::abs(mark.y1() - place.bottom()));
                QCOMPARE(gap, 0.5);
                // The mark's own label is included, and bare contact counts as touching.
                for (int other = 0; other < layout.perSheet(); ++other) {
                    const QRectF label = layout.labelRect(other);
                    const bool touches =
                        extent.right() >= label.left() && extent.left() <= label.right() &&
                        extent.bottom() >= label.top() && extent.top() <= label.bottom();
                    QVERIFY2(!touches,
                             qPrintable(QStringLiteral("a mark of label %1 reaches label %2")
                                            .arg(cell)
                                            .arg(other)));
                }
            }
        }
        // The loops above also pass for a label without marks, so the count is checked here, for
        // the first label alone.
        QCOMPARE(layout.cropMarks(0).size(), marks);
    }
};

QTEST_MAIN(SheetLayoutTest)
#include "tst_sheet_layout.moc"
