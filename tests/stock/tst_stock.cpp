// Commercial sheets read from template files: fixtures of our own in the catalogue's format,
// and the installed catalogue itself where it is there.
#include "label/stock/label_in_cell.h"
#include "label/stock/stock_length.h"
#include "label/stock/template_catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

// The path comes from the build as a macro. The folder holds the system and user subfolders of a
// small catalogue, besides files that are read on their own.
const QString fixtures = QStringLiteral(STOCK_FIXTURES);

// The page names lie in the system folder itself, next to the templates. The user folder is
// optional, so that a test can read the catalogue with or without the user's own templates over
// it.
CataloguePlaces fixturePlaces(bool withUser) {
    CataloguePlaces places;
    places.systemFolders << fixtures + QStringLiteral("/system");
    if (withUser) {
        places.userFolders << fixtures + QStringLiteral("/user");
    }
    places.paperSizes = fixtures + QStringLiteral("/system/paper-sizes.xml");
    return places;
}

// An absolute tolerance in millimetres, for lengths that went through a unit conversion and need
// not land on the same double, such as 25.4 / 24.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Turns the outcome of find() into text: empty when the template was found, otherwise the message
// of the error. Tests therefore read an empty string as usable. An exception of another type
// passes through.
QString refusal(const TemplateCatalogue& catalogue, const QString& name) {
    try {
        catalogue.find(name);
    } catch (const StockError& error) {
        return error.message();
    }
    return {};
}

// A rectangular template of the catalogue's format: BRAND:PART, its label and one grid.
QByteArray rectangle(const QByteArray& brand, const QByteArray& part, const QByteArray& label,
                     const QByteArray& grid) {
    // Names and attributes go in as they are, without XML escaping, so a name must not hold a
    // quote, & or <. The round attribute is written here, so label must not bring one: an
    // attribute given twice is not well-formed XML.
    return "<Template brand=\"" + brand + "\" part=\"" + part +
           "\" size=\"A4\">\n"
           "  <Label-rectangle id=\"0\" " +
           label +
           " round=\"0\">\n"
           "    <Layout " +
           grid +
           "/>\n"
           "  </Label-rectangle>\n"
           "</Template>\n";
}

// Address labels of 63.5 x 38.1 mm, 3 x 7 at the pitch given.
QByteArray addressLabels(const QByteArray& part, const QByteArray& pitch) {
    // The pitch holds the dx and dy attributes. A dx of 66 mm leaves 2.5 mm between labels 63.5 mm
    // wide, and a dy of 38.1 mm sets the rows edge to edge; anything smaller makes the labels
    // overlap.
    return rectangle("Test", part, R"(width="63.5mm" height="38.1mm")",
                     R"(nx="3" ny="7" x0="7.75mm" y0="15.15mm" )" + pitch);
}

// Gives no page, label or layout, so these have to come from the part named in of, which is
// written without its brand.
QByteArray equivalent(const QByteArray& part, const QByteArray& of) {
    return "<Template brand=\"Test\" part=\"" + part + "\" equiv=\"" + of + "\"/>\n";
}

// A chain of `links` equivalents, E1 of E2 and so on, the last of the address labels.
QByteArray chainOf(int links) {
    // Written from the far end: chainOf(2) gives Base, then E2 of Base, then E1 of E2. E1 is thus
    // as many steps from a real sheet as there are links.
    QByteArray chain = addressLabels("Base", R"(dx="66mm" dy="38.1mm")");
    for (int i = links; i >= 1; --i) {
        const QByteArray next = i == links ? "Base" : "E" + QByteArray::number(i + 1);
        chain += equivalent("E" + QByteArray::number(i), next);
    }
    return chain;
}

// Templates stand inside this root element, whose name fileRefusals expects in the message about a
// file that is not one of templates.
QByteArray templateFile(const QByteArray& templates) {
    return "<?xml version=\"1.0\"?>\n<Glabels-templates>\n" + templates + "</Glabels-templates>\n";
}

// Ends the run on failure. A QVERIFY here would return from this helper alone, and the test would
// go on without its file.
void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

} // namespace

// Templates come from three sources: the fixture folders, text built by the helpers above and
// written to a temporary folder, and the installed catalogue. A test that needs a catalogue makes
// its own, so nothing carries over to the next. A function ending in _data supplies the rows for
// the one of the same name, which Qt Test runs once for each row.
class StockTest : public QObject {
    Q_OBJECT

private slots:
    void lengths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("mm"); // negative: refused
        // A bare number counts as points, 72 to the inch of 25.4 mm, so 36pt is 12.7 mm. A pica is
        // 12 points, which makes 6pc an inch as well.
        QTest::addRow("points bare") << "72" << 25.4;
        QTest::addRow("points") << "36pt" << 12.7;
        QTest::addRow("inches") << "1.5in" << 38.1;
        QTest::addRow("millimetres") << "64mm" << 64.0;
        QTest::addRow("centimetres") << "2.54cm" << 25.4;
        QTest::addRow("picas") << "6pc" << 25.4;
        QTest::addRow("spaces") << " 3 mm " << 3.0;
        // Zero is a length and not a refusal, so it must come back as a value.
        QTest::addRow("zero") << "0" << 0.0;
        // The -1.0 is the mark for a refusal here, not the length to be read.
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
            // The message cannot dereference read, which is empty when the check holds, hence
            // value_or(0).
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        } else {
            // Leaves the test when nothing was read, so that the next line may dereference the
            // result.
            QVERIFY(read);
            QVERIFY2(std::abs(*read - mm) < 1e-9, qPrintable(QString::number(*read)));
        }
    }

    // Page by name, label, markup margin and layout in mixed units, all in millimetres.
    void readsARectangularTemplate() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        // Asked for in lower case; the name comes back as the catalogue writes it.
        const StockTemplate tall = catalogue.find(QStringLiteral("acme:tall"));
        QCOMPARE(tall.name(), QStringLiteral("Acme:Tall"));
        QCOMPARE(tall.page, QSizeF(100, 148));
        QCOMPARE(tall.cell, QSizeF(25.4, 50.8));
        // 1/24 of an inch, about 1.058 mm, is what 3 points come to.
        QVERIFY(near(tall.markupMargin, 25.4 / 24));
        // Has to come before front(), which must not be called on an empty list.
        QCOMPARE(tall.layouts.size(), 1);
        const StockLayout& grid = tall.layouts.front();
        QCOMPARE(grid.columns, 2);
        QCOMPARE(grid.rows, 2);
        QVERIFY(near(grid.firstCell.x(), 5) && near(grid.firstCell.y(), 10));
        QVERIFY(near(grid.across, 50.8) && near(grid.down, 50.8));
        QCOMPARE(tall.perSheet(), 4);

        const StockTemplate bond = catalogue.find(QStringLiteral("Acme:Bond"));
        QCOMPARE(bond.page, QSizeF(100, 80));
        // A page may hold more than one grid. perSheet() answers for the whole page, 5 here, and
        // not for the first grid alone.
        QCOMPARE(bond.layouts.size(), 2);
        QCOMPARE(bond.layouts[1].firstCell, QPointF(30, 55));
        QCOMPARE(bond.perSheet(), 5);
    }

    // An equivalent (and an equivalent of one) is the part it names under its own name.
    void resolvesEquivalents() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        const StockTemplate original = catalogue.find(QStringLiteral("Acme:A-21"));
        // The first name is written in another case than the fixtures use, and the second is a
        // copy of a copy, so its lengths come through more than one step.
        for (const QString& name : {QStringLiteral("ACME:a-21j"), QStringLiteral("Acme:A-21K")}) {
            const StockTemplate copy = catalogue.find(name);
            // Both sides are lowered because the copy may come back in the catalogue's spelling,
            // not in the one it was asked for.
            QCOMPARE(copy.name().toLower(), name.toLower());
            QCOMPARE(copy.page, original.page);
            QCOMPARE(copy.cell, original.cell);
            QCOMPARE(copy.layouts, original.layouts);
            QVERIFY(near(copy.markupMargin, 1.5));
        }
        // The copy of a copy keeps the description written for it and does not take over the one
        // of the part it names.
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21K")).description,
                 QStringLiteral("Copy of a copy"));
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21J")).description,
                 QStringLiteral("Address labels"));
    }

    void userTemplatesWin() {
        const TemplateCatalogue catalogue(fixturePlaces(true));
        // Both folders hold an Acme:A-21; the description and the cell tell that this is the
        // user's.
        const StockTemplate mine = catalogue.find(QStringLiteral("Acme:A-21"));
        QCOMPARE(mine.description, QStringLiteral("Measured again"));
        QCOMPARE(mine.cell, QSizeF(63.5, 38.1));
        // An equivalent follows the part that wins.
        QCOMPARE(catalogue.find(QStringLiteral("Acme:A-21J")).cell, QSizeF(63.5, 38.1));
    }

    void partAlone() {
        const TemplateCatalogue catalogue(fixturePlaces(false));
        // One brand has a Bond, so the part alone is enough to find it. Two have an A-21, and the
        // refusal has to name both for the user to choose from.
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
        // Every word of the list has to occur in the message. For a round label these include the
        // element that was found and the one that can be read.
        QTest::addRow("round") << "Acme:Disc"
                               << QStringList{"Acme:Disc", "round", "Label-round",
                                              "Label-rectangle"};
        QTest::addRow("unknown") << "Acme:Nope" << QStringList{"Acme:Nope", "--list-templates"};
        QTest::addRow("bad length")
            << "Acme:Broken" << QStringList{"Acme:Broken", "acme-templates.xml:", "width=\"wide\""};
        // The page is called Ledger like the part, so the quotes around 'Ledger' matter: they show
        // that the message names the page and not just the template.
        QTest::addRow("unnamed page")
            << "Acme:Ledger" << QStringList{"Acme:Ledger", "'Ledger'", "paper-sizes.xml"};
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(QStringList, words);
        // The temporary catalogue lives until this statement ends. The message is a string of its
        // own, so it can be searched afterwards.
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
            // A radius of 0 means square corners, which is what the warning has to say as well.
            QCOMPARE(corner.round, 0.0);
            QCOMPARE(corner.cell, QSizeF(50, 100));
            QCOMPARE(corner.perSheet(), 8);
            // One warning for Corner-B too, though it gets the radius from another part: following
            // an equivalent must not report the same flaw twice.
            QCOMPARE(corner.warnings.size(), 1);
            const QString& warning = corner.warnings.front();
            for (const char* word :
                 {"Acme:Corner", "acme-templates.xml:", "round=\"in\"", "square"}) {
                QVERIFY2(warning.contains(QLatin1String(word)), qPrintable(warning));
            }
        }
        QVERIFY(!refusal(catalogue, QStringLiteral("Acme:Broken")).isEmpty());
        const auto listed = catalogue.listing(QStringLiteral("acme:corner"));
        // all_of() is true of an empty list, so the listing is first checked to hold something.
        QVERIFY(!listed.isEmpty() && std::all_of(listed.begin(), listed.end(),
                                                 [](const auto& item) { return item.usable; }));
    }

    // Templates the catalogue holds, each found or refused with words that say why; a refusal
    // is the same whether the template is in the catalogue or a file of its own.
    void templateCases_data() {
        QTest::addColumn<QByteArray>("templates");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words"); // empty: usable
        // The helper writes A4 as the page, and the test gives no file of page names. A usable row
        // therefore also shows that A4 is known without one.
        const QByteArray usual = addressLabels("Usual", R"(dx="66mm" dy="38.1mm")");
        QTest::addRow("usual") << usual << "Test:Usual"
                               << "";
        // A pitch of 1 mm for labels of 63.5 x 38.1 mm is too short in both directions.
        QTest::addRow("labels on top of each other")
            << addressLabels("Stacked", R"(dx="1mm" dy="1mm")") << "Test:Stacked"
            << "the labels would overlap";
        // 66 mm across is enough for labels 63.5 mm wide, but 20 mm down is not for 38.1 mm, so
        // this row tests the downward direction alone.
        QTest::addRow("rows on top of each other")
            << addressLabels("Rows", R"(dx="66mm" dy="20mm")") << "Test:Rows"
            << "the labels would overlap";
        // As printed on boxes: a few hundredths of a millimetre, or 1 mm of 24, short.
        QTest::addRow("pitch a little short of the label")
            << rectangle("Test", "Short", R"(width="20mm" height="24mm")",
                         R"(nx="6" ny="10" x0="5mm" y0="5mm" dx="26mm" dy="23mm")")
            << "Test:Short"
            << "";
        // A pitch matters between neighbours. With nx at 1 there is no second column to overlap,
        // so a dx of 0 is accepted.
        QTest::addRow("one column needs no pitch across")
            << rectangle("Test", "Column", R"(width="60mm" height="20mm")",
                         R"(nx="1" ny="10" x0="5mm" y0="5mm" dx="0" dy="25mm")")
            << "Test:Column"
            << "";
        // The pitch is far wider than the label, so the size is what gets this one refused.
        QTest::addRow("vanishingly small")
            << rectangle("Test", "Dust", R"(width="1e-9mm" height="1e-9mm")",
                         R"(nx="3" ny="7" x0="7mm" y0="15mm" dx="66mm" dy="38.1mm")")
            << "Test:Dust"
            << "too small to print";
        QTest::addRow("equivalent of a sheet") << usual + equivalent("Copy", "Usual") << "Test:Copy"
                                               << "";
        // A leads to B and back to A without reaching a layout. Usual is in the file but neither
        // of them names it.
        QTest::addRow("loop of equivalents")
            << usual + equivalent("A", "B") + equivalent("B", "A") << "Test:A"
            << "a loop of equivalents";
        QTest::addRow("equivalent of itself") << usual + equivalent("Self", "Self") << "Test:Self"
                                              << "a loop of equivalents";
        // 16 steps to a real sheet are still followed; the next row, with 20, is past the limit.
        QTest::addRow("16 equivalents") << chainOf(16) << "Test:E1"
                                        << "";
        QTest::addRow("20 equivalents") << chainOf(20) << "Test:E1"
                                        << "more than 16 equivalents";
        // The catalogue holds the name Orphan although the part it stands for is not there, so the
        // message is about the missing part.
        QTest::addRow("equivalent of nothing") << equivalent("Orphan", "Gone") << "Test:Orphan"
                                               << "which is not in the catalogue";
        // Copy has no pitch to object to; the refusal comes from the sheet it stands for.
        QTest::addRow("equivalent of a stacked sheet")
            << addressLabels("Stacked", R"(dx="1mm" dy="1mm")") + equivalent("Copy", "Stacked")
            << "Test:Copy"
            << "the labels would overlap";
        // A name as the catalogue writes some, with slashes.
        QTest::addRow("name with slashes")
            << rectangle("Ascom", "A4/24/MKII", R"(width="63.9mm" height="33.9mm")",
                         R"(nx="3" ny="8" x0="9mm" y0="13mm" dx="64mm" dy="34mm")")
            << "Ascom:A4/24/MKII"
            << "";
    }
    void templateCases() {
        QFETCH(QByteArray, templates);
        QFETCH(QString, name);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write(dir.filePath(QStringLiteral("test-templates.xml")), templateFile(templates));
        CataloguePlaces places;
        places.systemFolders << dir.path();
        const TemplateCatalogue catalogue(places);
        // A refused template is held all the same: holds() asks whether the name is there, not
        // whether it can be used. As a held name it is not taken for a file either, in spite of
        // the slashes in Ascom:A4/24/MKII.
        QVERIFY(catalogue.holds(name));
        QVERIFY(!catalogue.takesAsFile(name));
        const QString message = refusal(catalogue, name);
        if (words.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            QVERIFY2(message.contains(words), qPrintable(message));
        }
        const auto listed = catalogue.listing(name);
        QVERIFY(!listed.isEmpty());
        // The listing has to agree with find(). In the chain of 20, Test:E1 also begins the names
        // Test:E10 to Test:E19, and E10 is only 11 steps from its sheet and so usable. If the
        // search matches those too, Test:E1 itself must still come first.
        QCOMPARE(listed.front().usable, words.isEmpty());
    }

    // A value that starts as a path names a file whatever the catalogue holds; a name the
    // catalogue holds is its template, though it looks like a file; any other follows the form.
    void filesOrTemplates_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("file");
        QTest::addRow("held, with slashes") << "Ascom:A4/24/MKII" << false;
        QTest::addRow("held part alone, with slashes") << "A4/24/MKII" << false;
        QTest::addRow("held, ending in .xml") << "Ascom:Tape.xml" << false;
        QTest::addRow("here") << "./A4/24/MKII" << true;
        QTest::addRow("above") << "../Ascom:A4/24/MKII" << true;
        QTest::addRow("absolute") << "/Ascom:A4/24/MKII" << true;
        QTest::addRow("not held, with a slash") << "Ascom:A4/21" << true;
        QTest::addRow("not held, ending in .sheet") << "box.sheet" << true;
        // Neither a slash nor one of the file endings, so it is taken as a template's name even
        // though the catalogue lacks it.
        QTest::addRow("not held, a name") << "Ascom:A5" << false;
    }
    void filesOrTemplates() {
        QFETCH(QString, value);
        QFETCH(bool, file);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray label = R"(width="63.9mm" height="33.9mm")";
        const QByteArray grid = R"(nx="3" ny="8" x0="9mm" y0="13mm" dx="64mm" dy="34mm")";
        // Both parts have names in the form of a file, one with slashes and one ending in .xml, to
        // set what the catalogue holds against what the name looks like.
        write(dir.filePath(QStringLiteral("ascom.xml")),
              templateFile(rectangle("Ascom", "A4/24/MKII", label, grid) +
                           rectangle("Ascom", "Tape.xml", label, grid)));
        CataloguePlaces places;
        places.systemFolders << dir.path();
        // None of the files in the rows is created, so the answer has to come from the form of the
        // value and from the catalogue, not from what is on disk.
        QCOMPARE(TemplateCatalogue(places).takesAsFile(value), file);
    }

    // What a refusal quotes of a file is held to a line: long names cut, long lists counted.
    void refusalsQuoteLittle_data() {
        QTest::addColumn<QByteArray>("templates");
        QTest::addColumn<QString>("words");
        QByteArray many;
        for (int i = 0; i < 3000; ++i) {
            many += addressLabels("Part" + QByteArray::number(i), R"(dx="66mm" dy="38.1mm")");
        }
        // A file given by itself has to hold one template. This one is refused with 10 of its 3000
        // named and the other 2990 counted.
        QTest::addRow("3000 templates") << many << "and 2990 more";
        const QByteArray longName(100'000, 'N');
        // The pitch of 1 mm gets the template refused, so that its name is quoted. Test: and 75
        // letters make 80 characters, and the ellipsis stands for the rest.
        QTest::addRow("a long name") << addressLabels(longName, R"(dx="1mm" dy="1mm")")
                                     << QStringLiteral("Test:") + QString(75, u'N') + u'\u2026';
        // The x after the digits is not a unit, so the width cannot be read and is quoted, cut
        // after 80 characters.
        QTest::addRow("a long length")
            << rectangle("Test", "Wide",
                         "width=\"" + QByteArray(100'000, '9') + "x\" height=\"1mm\"",
                         R"(nx="1" ny="1")")
            << QString(80, u'9') + u'\u2026';
    }
    void refusalsQuoteLittle() {
        QFETCH(QByteArray, templates);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("big.template"));
        write(path, templateFile(templates));
        try {
            // An empty catalogue is enough, since the file is given by its path. If nothing is
            // thrown, QFAIL on the next line fails the test.
            TemplateCatalogue{CataloguePlaces{}}.fromFile(path);
            QFAIL("accepted");
        } catch (const StockError& error) {
            QVERIFY2(error.message().contains(words), qPrintable(error.message().left(1000)));
            // The message may quote the path in full, and its length depends on the temporary
            // folder, so it is added to the 1000 characters allowed for the rest.
            QVERIFY2(error.message().size() < 1000 + path.size(),
                     qPrintable(QString::number(error.message().size())));
        }
    }

    // Larger than any list of sheets, it is refused before it is parsed.
    void largeFileRefused() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("huge.xml"));
        // The filling is an XML comment after a usable template, so the size is the one thing to
        // object to: 5 MB of spaces against a limit of 4096 kB, which is 4 MB.
        write(path, templateFile(addressLabels("Usual", R"(dx="66mm" dy="38.1mm")") + "<!--" +
                                 QByteArray(qsizetype{5} * 1024 * 1024, ' ') + "-->"));
        try {
            TemplateCatalogue{CataloguePlaces{}}.fromFile(path);
            QFAIL("accepted");
        } catch (const StockError& error) {
            QVERIFY2(error.message().contains(QLatin1String("larger than 4096 kB")),
                     qPrintable(error.message()));
        }
    }

    void withoutACatalogue() {
        // With no folders at all, the refusal has to point to the package that brings the
        // catalogue.
        const TemplateCatalogue empty{CataloguePlaces{}};
        QVERIFY(
            refusal(empty, QStringLiteral("Avery:L7160")).contains(QLatin1String("glabels-data")));
        // A file of the user's own still knows the common pages.
        const StockTemplate jar = empty.fromFile(fixtures + QStringLiteral("/single.template"));
        QCOMPARE(jar.name(), QStringLiteral("Home:Jar"));
        // 4 x 6 inches in millimetres.
        QCOMPARE(jar.page, QSizeF(101.6, 152.4));
        QCOMPARE(jar.layouts.front().rows, 4);
    }

    void filesNamedAsFiles_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("file");
        QTest::addRow("part") << "Avery:L7160" << false;
        // A dot is not enough to make a file of a name. The rows below need a slash or one of the
        // endings .xml, .template and .sheet, in capitals or not.
        QTest::addRow("part with dot") << "Herma:4.5" << false;
        QTest::addRow("slash") << "sheets/mine" << true;
        QTest::addRow("xml") << "mine.XML" << true;
        QTest::addRow("template") << "mine.template" << true;
        QTest::addRow("sheet file") << "box.Sheet" << true;
    }
    void filesNamedAsFiles() {
        QFETCH(QString, value);
        QFETCH(bool, file);
        // This is static and judges the form alone. takesAsFile(), tested above, lets a name the
        // catalogue holds win over its form.
        QCOMPARE(TemplateCatalogue::namesFile(value), file);
    }

    void fileRefusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("word");
        // The file is a good one for the catalogue, but holds several templates, so naming it
        // leaves open which is meant. The message has to give their names, Acme:Bond among them.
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
        // The search looks at descriptions as well as names: the word grid does not occur in
        // Acme:Bond.
        for (const auto& item : catalogue.listing(QStringLiteral("grid"))) {
            names << item.name;
        }
        QCOMPARE(names, QStringList{QStringLiteral("Acme:Bond")}); // by description
        const auto all = catalogue.listing({});
        // An empty search lists the unusable templates too, so the counts agree and Acme:Disc can
        // be found below.
        QCOMPARE(all.size(), catalogue.size());
        const auto disc = std::find_if(all.begin(), all.end(), [](const auto& item) {
            return item.name == QLatin1String("Acme:Disc");
        });
        // The comparison with end() comes first, because an iterator that found nothing must not
        // be dereferenced.
        QVERIFY(disc != all.end() && !disc->usable);
        const auto tall = catalogue.listing(QStringLiteral("acme:tall"));
        QCOMPARE(tall.size(), 1);
        // The summary gives the grid and then the cell, its width before its height.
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
        // About 4.897 times as wide as high: a label 60 wide is 12.25 high.
        constexpr double aspect = 284.0 / 58.0;
        // Filling the width of 100 would take a height of 20.4, so the 10 of the cell decides. The
        // label is 48.97 wide and starts at 50 - 24.48 = 25.52.
        QTest::addRow("wide cell, height bound")
            << QSizeF(100, 10) << 0.0 << true << QRectF(50 - 5 * aspect, 0, 10 * aspect, 10)
            << false;
        // The margin of 2 leaves 60 x 34.1. Upright the label is 60 long and turned it would be
        // 34.1, so it stays upright, 12.25 high and centred on 19.05.
        QTest::addRow("landscape cell, width bound")
            << QSizeF(64, 38.1) << 2.0 << true << QRectF(2, 19.05 - 30 / aspect, 60, 60 / aspect)
            << false;
        // The margin of 1 leaves 18 x 78. The label is 18 long upright but 78 long turned, where
        // it needs 15.93 of the 18 across. The box is the area taken in the cell, so its width is
        // the label's height.
        QTest::addRow("portrait cell turns")
            << QSizeF(20, 80) << 1.0 << true << QRectF(10 - 39 / aspect, 1, 78 / aspect, 78)
            << true;
        // The same cell with the label kept upright: 18 x 3.68, centred on 40.
        QTest::addRow("portrait cell, turning forbidden")
            << QSizeF(20, 80) << 1.0 << false << QRectF(1, 40 - 9 / aspect, 18, 18 / aspect)
            << false;
        // Turned, the label would be just as large, and an equal size is no reason to turn it.
        QTest::addRow("square cell stays upright")
            << QSizeF(50, 50) << 0.0 << true << QRectF(0, 25 - 25 / aspect, 50, 50 / aspect)
            << false;
        // 10 less 5 on either side is 0, and the expected answer is an empty box at the origin,
        // not turned.
        QTest::addRow("margin leaves nothing")
            << QSizeF(10, 10) << 5.0 << true << QRectF() << false;
    }
    void labelsFitTheirCells() {
        QFETCH(QSizeF, cell);
        QFETCH(double, margin);
        QFETCH(bool, mayTurn);
        QFETCH(QRectF, box);
        QFETCH(bool, turned);
        // The aspect has to equal the constant the rows above work out their boxes with.
        const label::stock::LabelInCell placed =
            label::stock::labelInCell(cell, margin, 284.0 / 58.0, mayTurn);
        QCOMPARE(placed.turned, turned);
        // The tolerance is absolute because some of the expected coordinates are 0, where a
        // relative one would shrink to nothing.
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
        // An empty paperSizes is taken as the sign that no catalogue is installed.
        const CataloguePlaces places = CataloguePlaces::standard();
        if (places.paperSizes.isEmpty()) {
            // A green CI run means the catalogue was read; elsewhere it may be missing.
            if (qEnvironmentVariable("CI") == u"true") {
                QFAIL("the template catalogue (glabels-data) is not installed");
            }
            QSKIP("the template catalogue (glabels-data) is not installed");
        }
        const TemplateCatalogue catalogue(places);
        // A lower bound and not an exact count, so that the test does not hang on one edition of
        // the catalogue. The bound on usable templates below works the same way.
        QVERIFY2(catalogue.size() > 1000, qPrintable(QString::number(catalogue.size())));
        const StockTemplate l7160 = catalogue.find(QStringLiteral("avery:l7160"));
        QCOMPARE(l7160.page, QSizeF(210, 297));
        QCOMPARE(l7160.layouts.size(), 1);
        QCOMPARE(l7160.layouts.front().columns, 3);
        QCOMPARE(l7160.layouts.front().rows, 7);
        // These lengths come from the installed data and not from a fixture, so they may be off by
        // a few hundredths of a millimetre.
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

// Runs on a QCoreApplication: nothing here opens a window, so the test needs no display.
QTEST_GUILESS_MAIN(StockTest)
#include "tst_stock.moc"
