/*
 * Checks how the places of a label sheet are offered, marked and used up, from the stock list a
 * user searches to the settings file that remembers the sheet in hand. A SheetPlaces value holds
 * the page's count, the used places and the composed labels by place; free functions derive the
 * next value from it, PlacesModel shows it and SheetSettings stores it per stock. Places are
 * numbered from 1 while model rows start at 0, so row 3 is place 4. Tests that need files write
 * them to a temporary folder of their own.
 */
#include "tests/sheet_dialog/stock_fixture.h"

#include "label/sheet/stock_sheets.h"
#include "label/sheet_dialog/places_model.h"
#include "label/sheet_dialog/sheet_places.h"
#include "label/sheet_dialog/sheet_settings.h"
#include "label/sheet_dialog/stock_choices.h"
#include "label/sheet_dialog/stock_list_model.h"
#include "platform/base/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include <unistd.h>

using label::DrawnLabel;
using label::SheetPlaces;

// Lets the data tables below hold sets of places as columns.
Q_DECLARE_METATYPE(std::set<int>)

namespace {

// Both ends are included: range(1, 4) is {1, 2, 3, 4}. With `to` below `from` the set is empty.
std::set<int> range(int from, int to) {
    std::set<int> places;
    for (int place = from; place <= to; ++place) {
        places.insert(place);
    }
    return places;
}

// The number is the first of four texts. The last ends in a line break, which has to survive the
// settings file and must not show in a place's accessible text.
DrawnLabel drawn(int background, const QString& number) {
    DrawnLabel label;
    label.background = background;
    label.texts = {number, QStringLiteral("行 1"), QStringLiteral("行 2"),
                   QStringLiteral("行 3\r\n")};
    return label;
}

// A grid of three columns and seven rows, as an A4 sheet of address labels has, laid down in
// the order of its grids rather than of its rows, so the fill order has to come from the page.
label::SheetRequest threeBySeven() {
    label::SheetRequest request;
    request.page = {210, 297};
    // Pushed from right to left, with corners at 139.2, 73.2 and 7.2 mm. Taken in grid order,
    // place 1 would be at the top right instead of the top left.
    for (int column = 2; column >= 0; --column) {
        label::SheetGrid grid;
        grid.columns = 1;
        grid.rows = 7;
        grid.origin = {7.2 + column * 66, 15.5};
        grid.pitch = {66, 38.1};
        grid.cell = {63.5, 38.1};
        request.layouts.push_back(grid);
    }
    return request;
}

// Passes the choices through the list model and its filter as the dialog's search would, and
// returns the keys in the order the filter shows them, so callers check sorting as well as
// matching. An empty query keeps every choice.
QStringList keysFor(const std::vector<label::StockChoice>& choices, const QString& query) {
    label::StockListModel model(choices);
    label::StockFilterModel filter;
    filter.setSourceModel(&model);
    filter.setQuery(query);
    QStringList keys;
    for (int row = 0; row < filter.rowCount(); ++row) {
        keys << filter.index(row, 0).data(label::StockListModel::KeyRole).toString();
    }
    return keys;
}

} // namespace

class TestSheetPlaces : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, and calls a slot ending in _data first to fill the
    // table for the test of the same name.
    void searchNarrowsTheStock_data();
    void searchNarrowsTheStock();
    void namedSheetsRemainWithoutCatalogue();
    void entryTellsSizeAndCount();

    void placesAreNumberedInFillOrder();
    void toggleMarksUsedAndFree();

    void printedCopiesUseThePlaces_data();
    void printedCopiesUseThePlaces();
    void firstPlaceMarksThoseBefore_data();
    void firstPlaceMarksThoseBefore();
    void composedSheetAddsAtFreePlaces();

    void settingsRoundTrip();
    void nextPrintContinuesAtPlaceEight();
    void settingsDropPlacesBeyondThePage();
    void unwritableSettingsLeaveTheFileWhole();
};

void TestSheetPlaces::searchNarrowsTheStock_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("part") << "L7160" << QStringList{"Avery:L7160"};
    QTest::newRow("part, lower case") << "l7160" << QStringList{"Avery:L7160"};
    QTest::newRow("US part") << "5160" << QStringList{"Avery:5160"};
    // The fixture describes this sheet only as "Business Cards", so the Japanese word has to come
    // from the choice itself rather than from the template file.
    QTest::newRow("Japanese") << "名刺" << QStringList{"Avery:8371"};
    QTest::newRow("English") << "business card" << QStringList{"Avery:8371"};
    // The full-width space a Japanese input method types separates words just as an ASCII one
    // does.
    QTest::newRow("ideographic space") << "avery　名刺" << QStringList{"Avery:8371"};
    // The fixture lists L7160 before 5160, so the result does not simply follow the order of the
    // file.
    QTest::newRow("description") << "address" << QStringList{"Avery:5160", "Avery:L7160"};
    QTest::newRow("named sheet") << "a5" << QStringList{"paper:A5"};
    QTest::newRow("roll") << "ロール" << QStringList{"roll"};
    // Each word alone finds a sheet, 8371 and 5160, but no sheet has both: the words of a query
    // must all match.
    QTest::newRow("nothing") << "名刺 5160" << QStringList{};
}

void TestSheetPlaces::searchNarrowsTheStock() {
    QFETCH(QString, query);
    QFETCH(QStringList, keys);
    const QTemporaryDir dir;
    // The catalogue reads from `dir`, which removes its folder when destroyed and so has to
    // outlive it; locals are destroyed in reverse order.
    const label::stock::TemplateCatalogue catalogue(sheet_dialog_test::writeCatalogue(dir));
    QCOMPARE(keysFor(label::stockChoices(catalogue), query), keys);
}

void TestSheetPlaces::namedSheetsRemainWithoutCatalogue() {
    const QTemporaryDir dir;
    label::stock::CataloguePlaces places;
    // A folder that does not exist counts as an empty catalogue, not as an error.
    places.systemFolders << dir.filePath(QStringLiteral("none"));
    QVERIFY(!label::catalogueInstalled(places));
    const label::stock::TemplateCatalogue catalogue(places);
    QCOMPARE(keysFor(label::stockChoices(catalogue), QString()),
             (QStringList{"paper:A4", "paper:A5", "paper:Letter", "paper:Legal", "roll"}));
    // The user's own templates are no catalogue: the dialog still says which package brings
    // one.
    QVERIFY(!label::catalogueInstalled(sheet_dialog_test::writeCatalogue(dir)));
    // The file added here lists no templates, yet its presence is enough. The system folder
    // already existed, empty, in the check before, and that was not.
    QVERIFY(label::catalogueInstalled(sheet_dialog_test::writeCatalogue(dir, true)));
}

void TestSheetPlaces::entryTellsSizeAndCount() {
    const QTemporaryDir dir;
    const label::stock::TemplateCatalogue catalogue(sheet_dialog_test::writeCatalogue(dir));
    const std::vector<label::StockChoice> choices = label::stockChoices(catalogue);
    const label::StockListModel model(choices);
    // Keys are found whatever their case. The template gives points: 181.4 × 25.4 / 72 is 63.99
    // mm, shown as 64.0, and 3 × 7 places make 21.
    QCOMPARE(model.index(model.rowOf("avery:l7160")).data().toString(),
             QStringLiteral("Avery L7160　64.0 × 38.1 mm　1 ページ 21 枚　Address Labels"));
    QCOMPARE(model.index(model.rowOf("Avery:8371")).data().toString(),
             QStringLiteral("Avery 8371　88.9 × 50.8 mm　1 ページ 10 枚　Business Cards"));
    // The roll has the label's natural size, shown to one decimal, and its page is a single label.
    QCOMPARE(model.index(model.rowOf("roll")).data().toString(),
             QStringLiteral("ロール紙　75.1 × 15.3 mm　1 ページ 1 枚　1 ページに 1 枚"));
}

void TestSheetPlaces::placesAreNumberedInFillOrder() {
    label::PlacesModel model;
    // The three values are the places on the page, the used ones and the composed labels: here 21
    // places with place 2 used.
    model.setSheet(threeBySeven(), {21, {2}, {}});
    QCOMPARE(model.rowCount(), 21);
    for (int row = 0; row < 21; ++row) {
        QCOMPARE(model.index(row).data().toString(), QString::number(row + 1));
    }
    // Reading order: across the top row, then down, though the grids run down the columns.
    const auto cell = [&model](int row) {
        return model.index(row).data(label::PlacesModel::CellRole).toRectF();
    };
    // Row 1 is one column to the right, 7.2 + 66 = 73.2; row 3 starts the second line, 15.5 + 38.1
    // = 53.6.
    QCOMPARE(cell(0).topLeft(), QPointF(7.2, 15.5));
    QCOMPARE(cell(1).topLeft(), QPointF(73.2, 15.5));
    QCOMPARE(cell(3).topLeft(), QPointF(7.2, 53.6));
    QCOMPARE(model.index(1).data(label::PlacesModel::UsedRole).toBool(), true);
    QCOMPARE(model.index(1).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("2 番、使用済み"));
    // No copies have been set yet, and the model already announces place 1 as the one to print
    // while place 3 is free, as for a single copy.
    QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("1 番、印刷する位置"));
    QCOMPARE(model.index(2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("3 番、空き"));
    // The label that prints goes to the free places, past the used one.
    model.setCopies(drawn(1, "7"), 2);
    // labelAt() takes a place number, not a row. Two copies go to places 1 and 3, since 2 is used,
    // and nothing is left for 4.
    QVERIFY(model.labelAt(1).has_value());
    QVERIFY(!model.labelAt(2).has_value());
    QVERIFY(model.labelAt(3).has_value());
    QVERIFY(!model.labelAt(4).has_value());
}

void TestSheetPlaces::toggleMarksUsedAndFree() {
    label::PlacesModel model;
    model.setSheet(threeBySeven(), {21, {}, {{5, drawn(0, "1")}}});
    int edits = 0;
    connect(&model, &label::PlacesModel::placesEdited, this, [&edits] { ++edits; });
    // toggle() takes a row, so 3 marks place 4.
    model.toggle(3);
    QCOMPARE(model.places().used, std::set<int>{4});
    model.toggle(3);
    QCOMPARE(model.places().used, std::set<int>{});
    // A place holding a composed label prints it, so it cannot be marked used.
    model.toggle(4);
    QCOMPARE(model.places().used, std::set<int>{});
    // The refused toggle of the composed place sends no signal, so a listener that saves on
    // placesEdited has nothing to do.
    QCOMPARE(edits, 2);
    // The four texts are joined by spaces, without the line break that ends the last one.
    QCOMPARE(model.index(4).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("5 番、追加したラベル「1 行 1 行 2 行 3」"));
}

void TestSheetPlaces::printedCopiesUseThePlaces_data() {
    QTest::addColumn<std::set<int>>("used");
    QTest::addColumn<int>("copies");
    QTest::addColumn<std::set<int>>("after");
    QTest::newRow("within the sheet") << range(1, 4) << 3 << range(1, 7);
    // Places 1 and 3 are the first free ones; the copies step over 2 and stop short of 5.
    QTest::newRow("around a used place") << std::set<int>{2, 5} << 2 << std::set<int>{1, 2, 3, 5};
    // Places 5 to 21 take exactly 17 copies. A sheet filled to the end leaves no used places,
    // because the next print starts on a fresh one.
    QTest::newRow("fills the sheet") << range(1, 4) << 17 << std::set<int>{};
    // 17 copies fill the first sheet and the other 3 take places 1 to 3 of the second, which is
    // then the sheet in hand.
    QTest::newRow("onto a second sheet") << range(1, 4) << 20 << range(1, 3);
    // 17 + 21 = 38, so the second sheet is filled exactly and the result is empty again.
    QTest::newRow("fills the second sheet") << range(1, 4) << 38 << std::set<int>{};
    QTest::newRow("onto a third sheet") << std::set<int>{} << 43 << std::set<int>{1};
    // With no free place left, the copies start on a new sheet, and the old one's marks are not
    // carried over.
    QTest::newRow("a full sheet in hand") << range(1, 21) << 2 << range(1, 2);
}

void TestSheetPlaces::printedCopiesUseThePlaces() {
    QFETCH(std::set<int>, used);
    QFETCH(int, copies);
    QFETCH(std::set<int>, after);
    QCOMPARE(label::usedAfterCopies({21, used, {}}, copies), after);
}

void TestSheetPlaces::firstPlaceMarksThoseBefore_data() {
    QTest::addColumn<std::set<int>>("used");
    QTest::addColumn<int>("first");
    QTest::addColumn<std::set<int>>("after");
    QTest::newRow("fresh sheet") << std::set<int>{} << 5 << range(1, 4);
    // The used places are replaced, not added to: 3 to 6 become free again.
    QTest::newRow("back to an earlier place") << range(1, 6) << 3 << range(1, 2);
    QTest::newRow("used places after it freed") << std::set<int>{9, 10} << 2 << std::set<int>{1};
    QTest::newRow("the first") << range(1, 3) << 1 << std::set<int>{};
    // A first place past the page is taken as the last one, 21, so 20 places come before it.
    QTest::newRow("past the page") << std::set<int>{} << 30 << range(1, 20);
}

void TestSheetPlaces::firstPlaceMarksThoseBefore() {
    QFETCH(std::set<int>, used);
    QFETCH(int, first);
    QFETCH(std::set<int>, after);
    const SheetPlaces places = label::startingAt({21, used, {{12, drawn(0, "1")}}}, first);
    // The composed label stays where it is, and its place is never counted used.
    std::set<int> expected = after;
    // This matters only in the row past the page, where 1 to 20 covers place 12; in the others
    // there is nothing to erase.
    expected.erase(12);
    QCOMPARE(places.used, expected);
    QCOMPARE(places.composed.size(), std::size_t{1});
}

void TestSheetPlaces::composedSheetAddsAtFreePlaces() {
    SheetPlaces places{21, {1}, {}};
    places = label::withAdded(places, drawn(0, "1"));
    places = label::withAdded(places, drawn(1, "2"));
    // Marks place 4 used, so the third label goes to 5: place 1 was used from the start, and 2 and
    // 3 hold the first two labels.
    places = label::toggled(places, 4);
    places = label::withAdded(places, drawn(2, "3"));
    QCOMPARE(places.composed.size(), std::size_t{3});
    QCOMPARE(places.composed.at(2), drawn(0, "1"));
    QCOMPARE(places.composed.at(3), drawn(1, "2"));
    QCOMPARE(places.composed.at(5), drawn(2, "3"));
    QCOMPARE(label::firstFree(places), 6);
    // Printed: its places are used and the sheet in hand goes on after them.
    const SheetPlaces printed = label::afterComposedPrint(places);
    QCOMPARE(printed.used, (std::set<int>{1, 2, 3, 4, 5}));
    QVERIFY(printed.composed.empty());
    // A full sheet takes no more, and printing it leaves a fresh one.
    SheetPlaces full{2, {}, {}};
    full = label::withAdded(label::withAdded(full, drawn(0, "1")), drawn(0, "2"));
    // Adding to a full sheet returns it unchanged, without an error, so a caller has to check
    // firstFree() or compare if it needs to know.
    QCOMPARE(label::withAdded(full, drawn(0, "3")), full);
    QCOMPARE(label::afterComposedPrint(full), (SheetPlaces{2, {}, {}}));
}

void TestSheetPlaces::settingsRoundTrip() {
    const QTemporaryDir dir;
    // The folder is made on the first write.
    const QString file = dir.filePath(QStringLiteral("velmora-label-editor/settings.conf"));
    label::SheetSettings settings(file);
    QCOMPARE(settings.stock(), QString());
    // The key holds a slash, a colon and a space, which must not split it or mix it up with
    // another stock's.
    const QString slashed = QStringLiteral("Brand/Two:Part 1");
    settings.setStock(slashed);
    // The texts hold what a settings file could misread: an empty string, half-width kana,
    // separators, quotes and a line break.
    const SheetPlaces places{
        21,
        {1, 4, 21},
        {{2, drawn(3, "1")}, {3, {4, {"", "ﾃｽﾄ 行", "a=b;c,d", "\"引用\"\r\n改行"}}}}};
    settings.setPlaces(slashed, places);
    settings.setPlaces(QStringLiteral("Avery:L7160"), {21, {7}, {}});

    // Opened while the first object still exists, so what was set has to be in the file already.
    const label::SheetSettings again(file);
    QCOMPARE(again.stock(), slashed);
    QCOMPARE(again.places(slashed, 21), places);
    QCOMPARE(again.places(QStringLiteral("Avery:L7160"), 21).used, std::set<int>{7});
    // A stock never stored gives a fresh sheet with the count the caller passed.
    QCOMPARE(again.places(QStringLiteral("Avery:5160"), 30), (SheetPlaces{30, {}, {}}));

    // A fresh sheet leaves nothing of the old one behind.
    settings.setPlaces(slashed, {21, {}, {}});
    // `again` was built before this write, so it must not answer from a copy it took when it was
    // opened.
    QCOMPARE(again.places(slashed, 21), (SheetPlaces{21, {}, {}}));
}

void TestSheetPlaces::nextPrintContinuesAtPlaceEight() {
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.conf"));
    const QString stock = QStringLiteral("Avery:L7160");
    // Each statement builds its own SheetSettings and drops it at the end, so that nothing passes
    // from step to step except through the file, as between two runs of the editor.
    label::SheetSettings(file).setPlaces(stock, {21, range(1, 4), {}});
    // A print of three copies that the server accepted, then the editor started again.
    SheetPlaces places = label::SheetSettings(file).places(stock, 21);
    QCOMPARE(label::placesTakenOnFirstPage(places, 3), (std::vector<int>{5, 6, 7}));
    // placesTakenOnFirstPage() only tells where copies would go; the sheet in hand moves on when
    // the caller stores the result of usedAfterCopies().
    places.used = label::usedAfterCopies(places, 3);
    label::SheetSettings(file).setPlaces(stock, places);
    const SheetPlaces next = label::SheetSettings(file).places(stock, 21);
    QCOMPARE(label::firstFree(next), 8);
    QCOMPARE(label::placesTakenOnFirstPage(next, 2), (std::vector<int>{8, 9}));
}

void TestSheetPlaces::settingsDropPlacesBeyondThePage() {
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.conf"));
    // Stored for a page of 21 and read for one of 5: used place 20 and the label at 10 are
    // dropped, place 1 and the label at 3 stay. The count comes from the caller, not from the
    // file.
    label::SheetSettings(file).setPlaces(QStringLiteral("roll"),
                                         {21, {1, 20}, {{3, drawn(0, "1")}, {10, drawn(0, "2")}}});
    const SheetPlaces read = label::SheetSettings(file).places(QStringLiteral("roll"), 5);
    QCOMPARE(read.used, std::set<int>{1});
    QCOMPARE(read.composed.size(), std::size_t{1});
    QCOMPARE(read.count, 5);
}

void TestSheetPlaces::unwritableSettingsLeaveTheFileWhole() {
    const QTemporaryDir dir;
    // True only for a platform::Failure with the expected message; an exception of another type
    // escapes and fails the test.
    const auto fails = [](label::SheetSettings& settings) {
        try {
            settings.setStock(QStringLiteral("paper:A4"));
            return false;
        } catch (const platform::Failure& failure) {
            return failure.description().contains(QStringLiteral("保存できませんでした"));
        }
    };
    // A file standing where the settings' folder would be.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // Opening the temporary QFile creates an empty file, which is closed again at the end of the
    // statement.
    QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
    label::SheetSettings blocked(blocker + QStringLiteral("/settings.conf"));
    QVERIFY(fails(blocked));

    // A folder that cannot be written, which the root user writes into all the same.
    if (geteuid() == 0) {
        return;
    }
    const QString folder = dir.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/settings.conf");
    label::SheetSettings settings(file);
    settings.setStock(QStringLiteral("Avery:L7160"));
    const auto bytesOf = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf();
    // The folder is closed to new files, so writing a second file and renaming it over the first
    // fails; the read-only file rules out writing in place.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
    // Kept in a variable because a failing QVERIFY returns at once, which would leave the folder
    // read-only and keep QTemporaryDir from removing it.
    const bool failed = fails(settings);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(failed);
    QCOMPARE(bytesOf(), before);
    // QDir::Hidden also lists a leftover temporary file whose name starts with a dot.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.conf"});
}

// Runs on a QCoreApplication, so the models and settings have to work without a display.
QTEST_GUILESS_MAIN(TestSheetPlaces)
#include "tst_sheet_places.moc"
