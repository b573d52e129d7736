// The values of the stock and sheet-use options, read as a label-maker writes them from a
// sheet's box, and refused with a message that says what to write instead.
#include "cli/stock_options.h"

#include <QTest>

#include <cmath>

// Each table has a function ending in _data, whose columns the test of the same name fetches by
// name and type. A renamed column must be renamed in both.
class StockOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void margins_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("sides"); // empty: refused
        QTest::addRow("one for all") << "8" << QList<double>{8, 8, 8, 8};
        QTest::addRow("with mm") << "7.5mm" << QList<double>{7.5, 7.5, 7.5, 7.5};
        // Four different values, so two sides read in the wrong order would show.
        QTest::addRow("four, css order") << "8,13,9,12" << QList<double>{8, 13, 9, 12};
        // CSS would take two values as vertical and horizontal; here only one or four are
        // accepted.
        QTest::addRow("two, like a gap") << "8,13" << QList<double>{};
        QTest::addRow("three") << "8,13,9" << QList<double>{};
        QTest::addRow("five") << "1,2,3,4,5" << QList<double>{};
        QTest::addRow("negative") << "-1" << QList<double>{};
        QTest::addRow("word") << "wide" << QList<double>{};
    }
    void margins() {
        QFETCH(QString, text);
        QFETCH(QList<double>, sides);
        const auto read = cli::sideMargins(text);
        // The empty list marks a row that must be refused. Such a row ends inside this block,
        // since there are no margins to compare.
        if (sides.isEmpty()) {
            QVERIFY(std::holds_alternative<QString>(read));
            // A refusal may either show the four-sided form or speak of millimetres; both tell the
            // user what to write, so the rows don't say which.
            QVERIFY2(std::get<QString>(read).contains(QLatin1String("TOP,RIGHT,BOTTOM,LEFT")) ||
                         std::get<QString>(read).contains(QLatin1String("millimetres")),
                     qPrintable(std::get<QString>(read)));
            return;
        }
        QVERIFY(std::holds_alternative<cli::SideMargins>(read));
        const cli::SideMargins m = std::get<cli::SideMargins>(read);
        // The outer parentheses keep the commas of the braced list from splitting it into several
        // macro arguments.
        QCOMPARE((QList<double>{m.top, m.right, m.bottom, m.left}), sides);
    }

    void offsets_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        QTest::addColumn<QPointF>("offset");
        QTest::addRow("right and down") << "1.5,2" << true << QPointF(1.5, 2);
        // Negative values move left and up, and a single mm after the last value is enough.
        QTest::addRow("left and up") << "-0.8,-1.2mm" << true << QPointF(-0.8, -1.2);
        // The point in a refused row only fills the column and is never compared.
        QTest::addRow("one value") << "1" << false << QPointF();
        QTest::addRow("three values") << "1,2,3" << false << QPointF();
        QTest::addRow("word") << "a,b" << false << QPointF();
    }
    void offsets() {
        QFETCH(QString, text);
        QFETCH(bool, good);
        QFETCH(QPointF, offset);
        const auto read = cli::pageOffset(text);
        // Comparing with the flag covers both outcomes: a good value that is refused fails, and so
        // does a bad one that is accepted.
        QCOMPARE(std::holds_alternative<QPointF>(read), good);
        if (good) {
            QCOMPARE(std::get<QPointF>(read), offset);
        }
    }

    // A sheet from its box's figures: the grid centred unless the margins are given.
    void stockFromItsBox() {
        cli::StockFigures box{"box",     QSizeF(210, 297), "63.5x38.1", "3x7",
                              "66x38.1", "15.15",          "7.75"};
        auto read = cli::stockFromFigures(box);
        QVERIFY(std::holds_alternative<label::stock::StockTemplate>(read));
        label::stock::StockTemplate stock = std::get<label::stock::StockTemplate>(read);
        QCOMPARE(stock.cell, QSizeF(63.5, 38.1));
        QCOMPARE(stock.layouts.size(), 1);
        // The grid is 2 x 66 + 63.5 = 195.5 mm wide, so centring would start it at 7.25. The
        // expected 7.75 shows that the given left margin was used.
        QCOMPARE(stock.layouts.front().firstCell, QPointF(7.75, 15.15));
        QCOMPARE(stock.layouts.front().across, 66.0);
        QCOMPARE(stock.perSheet(), 21);

        // With the pitch left out the labels touch, so the step is the label's own size; with the
        // margins left out the grid is centred.
        box.pitch.reset();
        box.topMargin.reset();
        box.leftMargin.reset();
        read = cli::stockFromFigures(box);
        QVERIFY(std::holds_alternative<label::stock::StockTemplate>(read));
        stock = std::get<label::stock::StockTemplate>(read);
        // Three labels take 190.5 mm, leaving (210 - 190.5) / 2 = 9.75 on the left. Downwards
        // seven take 266.7 mm, which leaves 15.15, the same as the top margin given before. Only
        // the horizontal value differs from the first sheet.
        QVERIFY(std::abs(stock.layouts.front().firstCell.x() - (210 - 3 * 63.5) / 2) < 1e-9);
        QVERIFY(std::abs(stock.layouts.front().firstCell.y() - (297 - 7 * 38.1) / 2) < 1e-9);
    }

    void stockRefusals_data() {
        QTest::addColumn<QString>("labelSize");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QString>("word");
        QTest::addRow("size not WxH") << "63.5"
                                      << "3x7"
                                      << ""
                                      << "--label-size";
        // A total of 21 doesn't say how the labels are laid out, so it is no substitute for 3x7.
        QTest::addRow("grid not CxR") << "63.5x38.1"
                                      << "21"
                                      << ""
                                      << "--labels";
        QTest::addRow("no columns") << "63.5x38.1"
                                    << "0x7"
                                    << ""
                                    << "--labels";
        // Counts whose product is past an int: refused, not wrapped round into a small count.
        QTest::addRow("cells past an int") << "0.01x0.01"
                                           << "65536x65536"
                                           << ""
                                           << "--labels";
        // Each count is the largest 32-bit int. Their product cut to 32 bits would be 1, which
        // would look like a sheet with a single label.
        QTest::addRow("most columns, most rows") << "0.01x0.01"
                                                 << "2147483647x2147483647"
                                                 << ""
                                                 << "--labels";
        QTest::addRow("overlapping") << "63.5x38.1"
                                     << "3x7"
                                     << "60x38.1"
                                     << "overlap";
        // Four labels of 63.5 mm need 254 mm, more than the page's 210.
        QTest::addRow("off the page") << "63.5x38.1"
                                      << "4x7"
                                      << ""
                                      << "do not fit";
    }
    void stockRefusals() {
        QFETCH(QString, labelSize);
        QFETCH(QString, labels);
        QFETCH(QString, pitch);
        QFETCH(QString, word);
        // The three empty braces leave the pitch and both margins not given.
        cli::StockFigures box{"box", QSizeF(210, 297), labelSize, labels, {}, {}, {}};
        // An empty pitch column means that the option was left out. Passing the empty text on
        // would instead count as a pitch that was given.
        if (!pitch.isEmpty()) {
            box.pitch = pitch;
        }
        const auto read = cli::stockFromFigures(box);
        QVERIFY(std::holds_alternative<QString>(read));
        // The word is the option's name or a part of the explanation, and the whole message is
        // printed if it is absent.
        QVERIFY2(std::get<QString>(read).contains(word), qPrintable(std::get<QString>(read)));
    }
};

QTEST_GUILESS_MAIN(StockOptionsTest)
#include "tst_stock_options.moc"
