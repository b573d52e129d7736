// Commercial sheets read from template files: fixtures of our own in the catalogue's format,
// and the installed catalogue itself where it is there.
#include "label/stock/label_in_cell.h"
#include "label/stock/stock_length.h"
#include "label/stock/template_catalogue.h"

#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using label::stock::CataloguePlaces;
using label::stock::StockError;
using label::stock::StockLayout;
using label::stock::StockTemplate;
using label::stock::TemplateCatalogue;

namespace {

const QString fixtures = QStringLiteral(STOCK_FIXTURES);

CataloguePlaces fixturePlaces(bool withUser) {
    CataloguePlaces places;
    places.systemFolders << fixtures + QStringLiteral("/system");
    if (withUser) {
        places.userFolders << fixtures + QStringLiteral("/user");
    }
    places.paperSizes = fixtures + QStringLiteral("/system/paper-sizes.xml");
    return places;
}

bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

QString refusal(const TemplateCatalogue& catalogue, const QString& name) {
    try {
        catalogue.find(name);
    } catch (const StockError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class StockTest : public QObject {
    Q_OBJECT

private slots:
    void lengths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("mm"); // negative: refused
        QTest::addRow("points bare") << "72" << 25.4;
        QTest::addRow("points") << "36pt" << 12.7;
        QTest::addRow("inches") << "1.5in" << 38.1;
        QTest::addRow("millimetres") << "64mm" << 64.0;
        QTest::addRow("centimetres") << "2.54cm" << 25.4;
        QTest::addRow("picas") << "6pc" << 25.4;
        QTest::addRow("spaces") << " 3 mm " << 3.0;
        QTest::addRow("zero") << "0" << 0.0;
        QTest::addRow("negative") << "-1mm" << -1.0;
        QTest::addRow("pixels") << "3px" << -1.0;
        QTest::addRow("no number") << "mm" << -1.0;
        QTest::addRow("empty") << "" << -1.0;
        QTest::addRow("words") << "wide" << -1.0;
    }
    void lengths() {
        QFETCH(QString, text);
        QFETCH(double, mm);
        const std::optional<double> read = label::stock::lengthInMm(text);
        if (mm < 0) {
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        } else {
            QVERIFY(read);
            QVERIFY2(std::abs(*read - mm) < 1e-9, qPrintable(QString::number(*read)));
        }
    }

    // Page by name, label, markup margin and layout in mixed units, all in millimetres.
    void readsARectangularTemplate() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        const StockTemplate tall = catalogue.find(QStringLiteral("acme:tall"));
        QCOMPARE(tall.name(), QStringLiteral("Acme:Tall"));
        QCOMPARE(tall.page, QSizeF(100, 148));
        QCOMPARE(tall.cell, QSizeF(25.4, 50.8));
        QVERIFY(near(tall.markupMargin, 25.4 / 24));
        QCOMPARE(tall.layouts.size(), 1);
        const StockLayout& grid = tall.layouts.front();
        QCOMPARE(grid.columns, 2);
        QCOMPARE(grid.rows, 2);
        QVERIFY(near(grid.firstCell.x(), 5) && near(grid.firstCell.y(), 10));
        QVERIFY(near(grid.across, 50.8) && near(grid.down, 50.8));
        QCOMPARE(tall.perSheet(), 4);

        const StockTemplate bond = catalogue.find(QStringLiteral("Acme:Bond"));
        QCOMPARE(bond.page, QSizeF(100, 80));
        QCOMPARE(bond.layouts.size(), 2);
        QCOMPARE(bond.layouts[1].firstCell, QPointF(30, 55));
        QCOMPARE(bond.perSheet(), 5);
    }

    // An equivalent (and an equivalent of one) is the part it names under its own name.
    void resolvesEquivalents() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        const StockTemplate original = catalogue.find(QStringLiteral("Acme:A-21"));
        for (const QString& name : {QStringLiteral("ACME:a-21j"), QStringLiteral("Acme:A-21K")}) {
            const StockTemplate copy = catalogue.find(name);
            QCOMPARE(copy.name().toLower(), name.toLower());
            QCOMPARE(copy.page, original.page);
            QCOMPARE(copy.cell, original.cell);
            QCOMPARE(copy.layouts, original.layouts);
            QVERIFY(near(copy.markupMargin, 1.5));
        }
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21K")).description,
                 QStringLiteral("Copy of a copy"));
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21J")).description,
                 QStringLiteral("Address labels"));
    }

    void userTemplatesWin() {
        const TemplateCatalogue catalogue(fixturePlaces(true));
        const StockTemplate mine = catalogue.find(QStringLiteral("Acme:A-21"));
        QCOMPARE(mine.description, QStringLiteral("Measured again"));
        QCOMPARE(mine.cell, QSizeF(63.5, 38.1));
        // An equivalent follows the part that wins.
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21J")).cell, QSizeF(63.5, 38.1));
    }

    void partAlone() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        QCOMPARE(catalogue.find(QStringLiteral("bond")).name(), QStringLiteral("Acme:Bond"));
        const QString twoBrands = refusal(catalogue, QStringLiteral("A-21"));
        QVERIFY2(twoBrands.contains(QLatin1String("Acme:A-21")) &&
                     twoBrands.contains(QLatin1String("Zenith:A-21")),
                 qPrintable(twoBrands));
    }

    // Each refusal says what is wrong with the template, naming it.
    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("words");
        QTest::addRow("round") << "Acme:Disc"
                               << QStringList{"Acme:Disc", "round", "Label-round",
                                              "Label-rectangle"};
        QTest::addRow("unknown") << "Acme:Nope" << QStringList{"Acme:Nope", "--list-templates"};
        QTest::addRow("bad length")
            << "Acme:Broken" << QStringList{"Acme:Broken", "acme-templates.xml:", "width=\"wide\""};
        QTest::addRow("unnamed page")
            << "Acme:Ledger" << QStringList{"Acme:Ledger", "'Ledger'", "paper-sizes.xml"};
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QStringList, words);
        const QString message = refusal(TemplateCatalogue(fixturePlaces(false)), name);
        for (const QString& word : words) {
            QVERIFY2(message.contains(word), qPrintable(message));
        }
    }

    // Only an outline for a test print uses the corner radius: a malformed one is passed over
    // with a warning that names it and the template, also in an equivalent, and the rest is
    // read as written. A malformed length that the sheet needs still refuses its template.
    void malformedRadiusIsPassedOver() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21")).round, 2.0);
        QVERIFY(catalogue.find(QStringLiteral("Acme:A-21")).warnings.isEmpty());
        for (const QString& name :
             {QStringLiteral("Acme:Corner"), QStringLiteral("Acme:Corner-B")}) {
            const StockTemplate corner = catalogue.find(name);
            QCOMPARE(corner.round, 0.0);
            QCOMPARE(corner.cell, QSizeF(50, 100));
            QCOMPARE(corner.perSheet(), 8);
            QCOMPARE(corner.warnings.size(), 1);
            const QString& warning = corner.warnings.front();
            for (const char* word :
                 {"Acme:Corner", "acme-templates.xml:", "round=\"in\"", "square"}) {
                QVERIFY2(warning.contains(QLatin1String(word)), qPrintable(warning));
            }
        }
        QVERIFY(!refusal(catalogue, QStringLiteral("Acme:Broken")).isEmpty());
        const auto listed = catalogue.listing(QStringLiteral("acme:corner"));
        QVERIFY(!listed.isEmpty() && std::all_of(listed.begin(), listed.end(),
                                                 [](const auto& item) { return item.usable; }));
    }

    void withoutACatalogue() {
        const TemplateCatalogue empty{CataloguePlaces{}};
        QVERIFY(
            refusal(empty, QStringLiteral("Avery:L7160")).contains(QLatin1String("glabels-data")));
        // A file of the user's own still knows the common pages.
        const StockTemplate jar = empty.fromFile(fixtures + QStringLiteral("/single.template"));
        QCOMPARE(jar.name(), QStringLiteral("Home:Jar"));
        QCOMPARE(jar.page, QSizeF(101.6, 152.4));
        QCOMPARE(jar.layouts.front().rows, 4);
    }

    void filesNamedAsFiles_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("file");
        QTest::addRow("part") << "Avery:L7160" << false;
        QTest::addRow("part with dot") << "Herma:4.5" << false;
        QTest::addRow("slash") << "sheets/mine" << true;
        QTest::addRow("xml") << "mine.XML" << true;
        QTest::addRow("template") << "mine.template" << true;
        QTest::addRow("sheet file") << "box.Sheet" << true;
    }
    void filesNamedAsFiles() {
        QFETCH(QString, value);
        QFETCH(bool, file);
        QCOMPARE(TemplateCatalogue::namesFile(value), file);
    }

    void fileRefusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("word");
        QTest::addRow("several") << "system/acme-templates.xml"
                                 << "Acme:Bond";
        QTest::addRow("not templates") << "not-templates.xml"
                                       << "Glabels-templates";
        QTest::addRow("missing") << "none.template"
                                 << "none.template";
    }
    void fileRefusals() {
        QFETCH(QString, file);
        QFETCH(QString, word);
        const TemplateCatalogue catalogue(fixturePlaces(false));
        try {
            catalogue.fromFile(fixtures + QLatin1Char('/') + file);
            QFAIL("accepted");
        } catch (const StockError& error) {
            QVERIFY2(error.message().contains(word), qPrintable(error.message()));
        }
    }

    void listing() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        QStringList names;
        for (const auto& item : catalogue.listing(QStringLiteral("grid"))) {
            names << item.name;
        }
        QCOMPARE(names, QStringList{QStringLiteral("Acme:Bond")}); // by description
        const auto all = catalogue.listing({});
        QCOMPARE(all.size(), catalogue.size());
        const auto disc = std::find_if(all.begin(), all.end(), [](const auto& item) {
            return item.name == QLatin1String("Acme:Disc");
        });
        QVERIFY(disc != all.end() && !disc->usable);
        const auto tall = catalogue.listing(QStringLiteral("acme:tall"));
        QCOMPARE(tall.size(), 1);
        QVERIFY2(tall.front().summary.contains(QLatin1String("2x2, 25.4 x 50.8 mm")),
                 qPrintable(tall.front().summary));
    }

    // The label keeps its aspect, as large as fits inside the markup margin, centred; it turns
    // in a tall cell where that makes it larger, unless told not to.
    void labelsFitTheirCells_data() {
        QTest::addColumn<QSizeF>("cell");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("mayTurn");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("turned");
        constexpr double aspect = 284.0 / 58.0;
        QTest::addRow("wide cell, height bound")
            << QSizeF(100, 10) << 0.0 << true << QRectF(50 - 5 * aspect, 0, 10 * aspect, 10)
            << false;
        QTest::addRow("landscape cell, width bound")
            << QSizeF(64, 38.1) << 2.0 << true << QRectF(2, 19.05 - 30 / aspect, 60, 60 / aspect)
            << false;
        QTest::addRow("portrait cell turns")
            << QSizeF(20, 80) << 1.0 << true << QRectF(10 - 39 / aspect, 1, 78 / aspect, 78)
            << true;
        QTest::addRow("portrait cell, turning forbidden")
            << QSizeF(20, 80) << 1.0 << false << QRectF(1, 40 - 9 / aspect, 18, 18 / aspect)
            << false;
        QTest::addRow("square cell stays upright")
            << QSizeF(50, 50) << 0.0 << true << QRectF(0, 25 - 25 / aspect, 50, 50 / aspect)
            << false;
        QTest::addRow("margin leaves nothing")
            << QSizeF(10, 10) << 5.0 << true << QRectF() << false;
    }
    void labelsFitTheirCells() {
        QFETCH(QSizeF, cell);
        QFETCH(double, margin);
        QFETCH(bool, mayTurn);
        QFETCH(QRectF, box);
        QFETCH(bool, turned);
        const label::stock::LabelInCell placed =
            label::stock::labelInCell(cell, margin, 284.0 / 58.0, mayTurn);
        QCOMPARE(placed.turned, turned);
        const auto close = [](QRectF a, QRectF b) {
            return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 &&
                   std::abs(a.width() - b.width()) < 1e-9 &&
                   std::abs(a.height() - b.height()) < 1e-9;
        };
        QVERIFY2(close(placed.box, box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(placed.box.x())
                                                        .arg(placed.box.y())
                                                        .arg(placed.box.width())
                                                        .arg(placed.box.height())));
    }

    // The installed catalogue: a well-known sheet, and every rectangular template read.
    void installedCatalogue() {
        const CataloguePlaces places = CataloguePlaces::standard();
        if (places.paperSizes.isEmpty()) {
            // A green CI run means the catalogue was read; elsewhere it may be missing.
            if (qEnvironmentVariable("CI") == u"true") {
                QFAIL("the template catalogue (glabels-data) is not installed");
            }
            QSKIP("the template catalogue (glabels-data) is not installed");
        }
        const TemplateCatalogue catalogue(places);
        QVERIFY2(catalogue.size() > 1000, qPrintable(QString::number(catalogue.size())));
        const StockTemplate l7160 = catalogue.find(QStringLiteral("avery:l7160"));
        QCOMPARE(l7160.page, QSizeF(210, 297));
        QCOMPARE(l7160.layouts.size(), 1);
        QCOMPARE(l7160.layouts.front().columns, 3);
        QCOMPARE(l7160.layouts.front().rows, 7);
        QVERIFY(std::abs(l7160.cell.width() - 64.0) < 0.05);
        QVERIFY(std::abs(l7160.cell.height() - 38.1) < 0.05);
        int usable = 0;
        for (const auto& item : catalogue.listing({})) {
            usable += item.usable ? 1 : 0;
        }
        // Rectangles are about half the catalogue.
        QVERIFY2(usable > 800, qPrintable(QString::number(usable)));
    }
};

QTEST_GUILESS_MAIN(StockTest)
#include "tst_stock.moc"
