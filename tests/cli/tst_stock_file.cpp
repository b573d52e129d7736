// Stock written by hand from a box's figures, in the words of the stock options: read into the
// same sheet as the catalogue's XML of that stock, told from the XML by its content, and
// refused line by line with the file and the line named.
#include "cli/stock_file.h"
#include "cli/stock_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using label::stock::StockLayout;
using label::stock::StockTemplate;

namespace {

// The build hands the directory in as a macro, which must expand to a string literal for
// QStringLiteral to take it. What is appended to it brings its own slash.
const QString fixtures = QStringLiteral(STOCK_FILE_FIXTURES);

// The tolerance is absolute and in the unit of the values compared. A NaN on either side gives
// false, so a broken figure can't pass as equal.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Page, label and grids alike; names and descriptions are the files' own.
bool sameSheet(const StockTemplate& a, const StockTemplate& b) {
    // The number of grids is settled here, before the loop, so one index is valid in both lists.
    if (!near(a.page.width(), b.page.width()) || !near(a.page.height(), b.page.height()) ||
        !near(a.cell.width(), b.cell.width()) || !near(a.cell.height(), b.cell.height()) ||
        !near(a.markupMargin, b.markupMargin) || a.layouts.size() != b.layouts.size()) {
        return false;
    }
    // Grids are paired by position: the same grids in another order count as a different sheet.
    for (qsizetype i = 0; i < a.layouts.size(); ++i) {
        const StockLayout& x = a.layouts[i];
        const StockLayout& y = b.layouts[i];
        if (x.columns != y.columns || x.rows != y.rows || !near(x.firstCell.x(), y.firstCell.x()) ||
            !near(x.firstCell.y(), y.firstCell.y()) || !near(x.across, y.across) ||
            !near(x.down, y.down)) {
            return false;
        }
    }
    return true;
}

// A Qt Test check leaves its function with a bare return, which a function with a result can't do.
// An unreadable stock therefore ends the whole test program through qFatal, with the path and the
// reason.
StockTemplate read(const QString& path) {
    auto stock = cli::stockFromCatalogue(path);
    if (const auto* problem = std::get_if<QString>(&stock)) {
        qFatal("%s: %s", qPrintable(path), qPrintable(*problem));
    }
    return std::get<StockTemplate>(stock);
}

// Opened without the Text flag, so line ends and any byte-order mark arrive exactly as they are on
// disk.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    // WriteOnly empties an existing file, so a name can be used again by the next row. A short
    // write counts as a failure, and the QFile closes on return, which flushes the bytes before
    // the caller reads the path back.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

} // namespace

class StockFileTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row of each test; if the folder could not be made, the row fails here and
    // its test body is skipped.
    void init() { QVERIFY(dir_.isValid()); }

    // The box's figures make the sheet the XML of the same stock makes, and the options too.
    void sameSheetAsTheXmlAndTheOptions() {
        const StockTemplate own = read(fixtures + QStringLiteral("/box.sheet"));
        QVERIFY(sameSheet(own, read(fixtures + QStringLiteral("/box.xml"))));
        // The last three figures are the pitch, the top margin and the left margin, in that order:
        // the first label starts at x 7.75 and y 15.15.
        const auto options = cli::stockFromFigures(
            {"box", QSizeF(210, 297), "63.5x38.1", "3x7", "66x38.1", "15.15", "7.75"});
        // Checked before std::get, which would throw if the figures had been refused.
        QVERIFY(std::holds_alternative<StockTemplate>(options));
        QVERIFY(sameSheet(own, std::get<StockTemplate>(options)));
        // sameSheet leaves names out, so the name read from the file is checked on its own.
        QCOMPARE(own.brand, QStringLiteral("Test Box"));
    }

    // Told apart by content: whatever the name, '<' after a byte-order mark and white space
    // is the XML, anything else the figures.
    void toldApartByContent_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("figures");
        QTest::addRow("figures named .sheet") << "box.sheet" << QByteArray() << "a.sheet" << true;
        QTest::addRow("figures named .xml") << "box.sheet" << QByteArray() << "a.xml" << true;
        QTest::addRow("figures named .template, with a BOM")
            << "box.sheet" << QByteArray("\xEF\xBB\xBF") << "a.template" << true;
        QTest::addRow("XML named .sheet") << "box.xml" << QByteArray() << "b.sheet" << false;
        QTest::addRow("XML named .sheet, with a BOM")
            << "box.xml" << QByteArray("\xEF\xBB\xBF") << "b.sheet" << false;
    }
    void toldApartByContent() {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(bool, figures);
        // Names repeat between rows, as b.sheet does, and write() replaces the earlier content.
        const QString path = dir_.filePath(name);
        write(path, before + contentOf(fixtures + QLatin1Char('/') + fixture));
        QCOMPARE(cli::isSheetFile(path), figures);
        // Both fixtures describe the same stock, so one expected sheet serves the rows of either
        // kind.
        QVERIFY(sameSheet(read(path), read(fixtures + QStringLiteral("/box.xml"))));
    }

    // Each fault is a usage error at its file and line, in words that say what to write.
    void refusals_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where"); // after the file's path
        QTest::addColumn<QString>("words");
        const QByteArray box = "page = A4\nlabel-size = 63.5x38.1\nlabels = 3x7\n";
        QTest::addRow("unknown figure") << box + "pich = 66x38.1\n"
                                        << ":4: "
                                        << "unknown figure 'pich'; did you mean pitch?";
        QTest::addRow("unknown and near none") << box + "colour = red\n"
                                               << ":4: "
                                               << "a sheet file takes name, page, label-size";
        QTest::addRow("no equals sign") << QByteArray("# the box\npage A4\n") << ":2: "
                                        << "write each figure as KEY = VALUE";
        QTest::addRow("bad number")
            << QByteArray("page = A4\nlabel-size = 63.5x3B.1\nlabels = 3x7\n") << ":2: "
            << "label-size takes the label's width and height in millimetres as WxH";
        QTest::addRow("bad count")
            << QByteArray("page = A4\nlabel-size = 63.5x38.1\nlabels = 3 by 7\n") << ":3: "
            << "labels takes the labels across and down as CxR";
        QTest::addRow("bad margin") << box + "top-margin = -1\n"
                                    << ":4: "
                                    << "top-margin takes a length in millimetres";
        QTest::addRow("unknown page")
            << QByteArray("page = B9\nlabel-size = 63.5x38.1\nlabels = 3x7\n") << ":1: "
            << "page takes A4|";
        // A missing figure has no line to point at, so only the file is named and the path is
        // followed directly by a colon and a space.
        QTest::addRow("missing figure") << QByteArray("page = A4\nlabel-size = 63.5x38.1\n") << ": "
                                        << "labels is missing; add a line \"labels = 3x7\"";
        QTest::addRow("empty file") << QByteArray() << ": "
                                    << "page is missing";
        QTest::addRow("figure given twice") << box + "labels = 3x8\n"
                                            << ":4: "
                                            << "labels is given twice (first on line 3)";
        QTest::addRow("label of no width")
            << QByteArray("page = A4\nlabel-size = 0x38.1\nlabels = 3x7\n") << ":2: "
            << "label-size takes";
        // 200 inches are 5080 mm, so a width of 6000 is past the limit.
        QTest::addRow("page past 200 inches")
            << QByteArray("page = 6000x297\nlabel-size = 63.5x38.1\nlabels = 3x7\n") << ":1: "
            << "page takes";
        // 200 labels of 1 mm take 200 mm each way and would fit on A4. Only their number, 40000,
        // is too great.
        QTest::addRow("more labels than a page holds")
            << QByteArray("page = A4\nlabel-size = 1x1\nlabels = 200x200\n") << ":3: "
            << "at most 10000 labels";
        // A step of 60 mm is less than the label's 63.5 mm width, so neighbours would overlap by
        // 3.5 mm. The fault is laid to the pitch line.
        QTest::addRow("overlapping") << box + "pitch = 60x38.1\n"
                                     << ":4: "
                                     << "the labels would overlap";
        // Four labels of 63.5 mm need 254 mm of a 210 mm page. The fault is laid to the labels
        // line, not to the size or the page.
        QTest::addRow("off the page")
            << QByteArray("page = A4\nlabel-size = 63.5x38.1\nlabels = 4x7\n") << ":3: "
            << "do not fit on a page of 210 x 297 mm";
    }
    void refusals() {
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        QFETCH(QString, words);
        const QString path = dir_.filePath(QStringLiteral("bad.sheet"));
        write(path, content);
        const auto stock = cli::stockFromCatalogue(path);
        QVERIFY(std::holds_alternative<QString>(stock));
        const QString message = std::get<QString>(stock);
        // The path and line must open the message, while the words may stand anywhere in it, so a
        // row can give just a telling part.
        QVERIFY2(message.startsWith(path + where) && message.contains(words), qPrintable(message));
    }

private:
    // One folder serves all the rows and is removed with its files when the test object is
    // destroyed.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(StockFileTest)
#include "tst_stock_file.moc"
