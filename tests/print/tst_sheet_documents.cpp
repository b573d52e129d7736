// The editor's sheet documents drawn and saved without a print server: the pages they take,
// what they refuse, the same pages as the renderer's for the same stock, places and copies, a
// page printed again, a composed sheet, and saves that leave nothing half-written.

#include "tests/print/sheet_fixture.h"

#include "label/printer/sheet_document.h"
#include "platform/base/failure.h"
#include "platform/draw/fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

Q_DECLARE_METATYPE(label::SheetDocument)

namespace {

using label::SheetDocument;
using sheet_fixture::cellMm;
using sheet_fixture::drawn;

// The used places as the renderer's --skip takes them.
QString skipList(const std::vector<int>& places) {
    QStringList parts;
    for (const int place : places) {
        parts << QString::number(place);
    }
    return parts.join(',');
}

// The renderer's PDF of one label on the stock file.
QString rendererPdf(const QTemporaryDir& dir, const QString& stock, const SheetDocument& document,
                    const QString& name) {
    QString path = dir.filePath(name);
    QStringList arguments{"--template", stock,
                          "-b",         QString::number(document.label.background),
                          "--number",   document.label.texts[0],
                          "--line1",    document.label.texts[1],
                          "--line2",    document.label.texts[2],
                          "--copies",   QString::number(document.request.copies),
                          "--first",    QString::number(document.request.first),
                          "--force",    "-o",
                          path};
    if (!document.request.skipped.empty()) {
        arguments << "--skip" << skipList(document.request.skipped);
    }
    if (document.request.collate) {
        arguments << "--collate";
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LANG", "C");
    process.setProcessEnvironment(environment);
    process.start(VELMORA_LABEL_PROGRAM, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qFatal("velmora-label %s failed: %s", qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    }
    return path;
}

QString saved(const QTemporaryDir& dir, const SheetDocument& document, const QString& name) {
    QString path = dir.filePath(name);
    label::saveSheetDocument(document, path);
    return path;
}

// What differs between a page of each as poppler reads and draws them: nothing, "text" or
// "pixels".
QString pageDifference(const QString& a, int pageOfA, const QString& b, int pageOfB) {
    const auto text = [](const QString& pdf, int page) {
        const QString number = QString::number(page);
        return sheet_fixture::run("pdftotext", {"-layout", "-f", number, "-l", number, pdf, "-"});
    };
    if (text(a, pageOfA) != text(b, pageOfB)) {
        return QStringLiteral("text: %1 / %2")
            .arg(QString::fromUtf8(text(a, pageOfA)), QString::fromUtf8(text(b, pageOfB)));
    }
    if (sheet_fixture::raster(a, pageOfA) != sheet_fixture::raster(b, pageOfB)) {
        return QStringLiteral("pixels");
    }
    return {};
}

// The description of the failure `act` throws, or nothing when it throws none.
template <typename Act> std::optional<platform::Failure> failureOf(Act act) {
    try {
        act();
    } catch (const platform::Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

QPointF centre(const QRectF& box) {
    return box.center();
}

} // namespace

class SheetDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // As the editor and the renderer do at start, so that both draw with the same faces.
        platform::fonts::installSubstitutions();
        QVERIFY(dir_.isValid());
        stock_ = sheet_fixture::writeStock(dir_);
        request_ = sheet_fixture::stockRequest(stock_);
        QCOMPARE(label::pageCells(request_).size(), std::size_t{21});
    }

    void pagesOfTheRun_data() {
        QTest::addColumn<SheetDocument>("document");
        QTest::addColumn<int>("pages");
        const auto plain = [this](int copies, int first, std::vector<int> skipped) {
            SheetDocument document{request_, drawn(0, "1", "A"), {}, 0, "t"};
            document.request.copies = copies;
            document.request.first = first;
            document.request.skipped = std::move(skipped);
            return document;
        };
        QTest::newRow("three after four used") << plain(3, 1, {1, 2, 3, 4}) << 1;
        QTest::newRow("a whole sheet") << plain(21, 1, {}) << 1;
        QTest::newRow("one over") << plain(22, 1, {}) << 2;
        QTest::newRow("the used places push the rest over") << plain(18, 1, {1, 2, 3, 4}) << 2;
        QTest::newRow("the last place first") << plain(1, 21, {}) << 1;
        QTest::newRow("past the last place") << plain(2, 21, {}) << 2;
        QTest::newRow("the most copies") << plain(label::mostCopies, 1, {}) << 477;
        SheetDocument collated = plain(22, 1, {});
        collated.request.collate = true;
        QTest::newRow("collated copies of one label") << collated << 2;
        SheetDocument composed = plain(40, 1, {1});
        composed.composed = {{21, drawn(0, "1", "A")}, {2, drawn(1, "2", "B")}};
        QTest::newRow("composed, whatever the copies") << composed << 1;
        SheetDocument used = composed;
        used.composed.push_back({1, drawn(0, "3", "C")});
        QTest::newRow("composed on a used place") << used << 0;
        SheetDocument empty = plain(1, 1, {});
        empty.request.layouts.clear();
        QTest::newRow("no grid") << empty << 0;
    }
    void pagesOfTheRun() {
        QFETCH(const SheetDocument, document);
        QFETCH(const int, pages);
        QCOMPARE(label::documentPages(document), pages);
        QCOMPARE(!label::documentProblem(document), pages > 0);
    }

    // The renderer's --template, --first, --skip, --copies and --collate give the same pages.
    void samePagesAsTheRenderer_data() {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("first");
        QTest::addColumn<std::vector<int>>("skipped");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("pages");
        QTest::newRow("three after four used")
            << 3 << 1 << std::vector<int>{1, 2, 3, 4} << false << 1;
        QTest::newRow("onto a third sheet") << 40 << 3 << std::vector<int>{5, 9, 21} << true << 3;
    }
    void samePagesAsTheRenderer() {
        QFETCH(const int, copies);
        QFETCH(const int, first);
        QFETCH(const std::vector<int>, skipped);
        QFETCH(const bool, collate);
        QFETCH(const int, pages);
        SheetDocument document{request_, drawn(2, "42", "Dock 4"), {}, 0, "Dock"};
        document.request.copies = copies;
        document.request.first = first;
        document.request.skipped = skipped;
        document.request.collate = collate;
        const QString theirs = rendererPdf(dir_, stock_, document, "renderer.pdf");
        const QString ours = saved(dir_, document, "editor.pdf");
        QCOMPARE(sheet_fixture::pages(ours), pages);
        QCOMPARE(sheet_fixture::pages(theirs), pages);
        for (int page = 1; page <= pages; ++page) {
            QCOMPARE(pageDifference(ours, page, theirs, page), QString());
        }
        // A page printed again is that page of the run: the first with its used places, a
        // later one whole.
        for (int page = 1; page <= pages; ++page) {
            document.onlyPage = page;
            const QString again = saved(dir_, document, QString("again-%1.pdf").arg(page));
            QCOMPARE(sheet_fixture::pages(again), 1);
            QCOMPARE(pageDifference(again, 1, theirs, page), QString());
        }
    }

    // Places 1-4 used and three copies: the labels sit in cells 5-7 of the stock's figures,
    // each at the same spot of its cell as a label alone at place 1.
    void copiesTakeTheFreePlaces() {
        SheetDocument alone{request_, drawn(1, "7", "Kitchen"), {}, 0, "t"};
        const QString first = saved(dir_, alone, "alone.pdf");
        const QList<QRectF> reference = sheet_fixture::boxesOf(first, 1, "Kitchen");
        QCOMPARE(reference.size(), 1);
        const QPointF inCell = reference[0].topLeft() - cellMm(1).topLeft();

        SheetDocument three = alone;
        three.request.skipped = {1, 2, 3, 4};
        three.request.copies = 3;
        const QString pdf = saved(dir_, three, "three.pdf");
        const QList<QRectF> boxes = sheet_fixture::boxesOf(pdf, 1, "Kitchen");
        QCOMPARE(boxes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QPointF expected = cellMm(5 + i).topLeft() + inCell;
            const QString where = QString("label %1 at (%2, %3) mm, cell %4 wants (%5, %6)")
                                      .arg(i + 1)
                                      .arg(boxes[i].x())
                                      .arg(boxes[i].y())
                                      .arg(5 + i)
                                      .arg(expected.x())
                                      .arg(expected.y());
            QVERIFY2(std::abs(boxes[i].x() - expected.x()) <= 0.1 &&
                         std::abs(boxes[i].y() - expected.y()) <= 0.1,
                     qPrintable(where));
        }
    }

    // Different labels, each at its own place, in any order given: one page, each text in its
    // cell, the places between them empty.
    void composedSheetPutsEachLabelInItsPlace() {
        SheetDocument document{request_, drawn(0, "0", "unused"), {}, 0, "Composed"};
        document.request.skipped = {1, 2, 3, 4};
        document.composed = {
            {7, drawn(1, "3", "GAMMA")}, {5, drawn(0, "1", "ALPHA")}, {9, drawn(4, "2", "BETA")}};
        const QString pdf = saved(dir_, document, "composed.pdf");
        QCOMPARE(sheet_fixture::pages(pdf), 1);
        const QList<std::pair<QString, int>> expected{{"ALPHA", 5}, {"GAMMA", 7}, {"BETA", 9}};
        for (const auto& [text, place] : expected) {
            const QList<QRectF> boxes = sheet_fixture::boxesOf(pdf, 1, text);
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(cellMm(place).contains(centre(boxes[0])), qPrintable(text));
        }
        QVERIFY(sheet_fixture::boxesOf(pdf, 1, "unused").isEmpty());
        // Only the three cells hold ink: no label in 6 or 8.
        QCOMPARE(sheet_fixture::boxesOf(pdf, 1, "second").size(), 3);
        for (const sheet_fixture::Word& word : sheet_fixture::words(pdf, 1)) {
            for (const int empty : {6, 8}) {
                QVERIFY2(!cellMm(empty).contains(centre(word.box)), qPrintable(word.text));
            }
        }
    }

    // What cannot be drawn is refused in Japanese, saying what to do, and nothing is written.
    void refusedDocumentsWriteNothing_data() {
        QTest::addColumn<SheetDocument>("document");
        QTest::addColumn<QString>("words");
        SheetDocument base{request_, drawn(0, "1", "A"), {}, 0, "t"};
        base.request.skipped = {1, 2};
        SheetDocument used = base;
        used.composed = {{3, drawn(0, "1", "A")}, {2, drawn(0, "2", "B")}};
        QTest::newRow("a composed label on a used place") << used << "2 番の位置は使用済み";
        SheetDocument twice = base;
        twice.composed = {{3, drawn(0, "1", "A")}, {3, drawn(0, "2", "B")}};
        QTest::newRow("two labels on one place") << twice << "二つのラベル";
        SheetDocument beyond = base;
        beyond.composed = {{22, drawn(0, "1", "A")}};
        QTest::newRow("a place past the sheet") << beyond << "1〜21 番";
        SheetDocument background = base;
        background.label.background = label::backgroundCount;
        QTest::newRow("no such background") << background << "背景";
        SheetDocument page = base;
        page.request.copies = 30;
        page.onlyPage = 3;
        QTest::newRow("a page past the run") << page << "1〜2 から選んで";
        SheetDocument grid = base;
        grid.request.copies = 0;
        QTest::newRow("no copies") << grid << "ラベルを並べられません";
    }
    void refusedDocumentsWriteNothing() {
        QFETCH(const SheetDocument, document);
        QFETCH(const QString, words);
        const QTemporaryDir out;
        const QString path = out.filePath("refused.pdf");
        const std::optional<platform::Failure> failure =
            failureOf([&] { label::saveSheetDocument(document, path); });
        QVERIFY(failure);
        QVERIFY2(failure->description().contains(words), qPrintable(failure->description()));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(label::documentProblem(document).value_or(QString()), failure->description());
    }

    // A save that cannot be made says where and why in Japanese and leaves nothing there.
    void unwritablePathsLeaveNoFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words");
        QTest::newRow("a missing folder") << "missing/sheet.pdf"
                                          << "保存できませんでした";
        QTest::newRow("a folder of that name") << "folder"
                                               << "同じ名前のフォルダー";
        QTest::newRow("inside a file") << "file/sheet.pdf"
                                       << "保存できませんでした";
        QTest::newRow("no name") << QString() << "ファイル名が空";
    }
    void unwritablePathsLeaveNoFile() {
        QFETCH(const QString, name);
        QFETCH(const QString, words);
        const QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkdir("folder"));
        QFile file(out.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const SheetDocument document{request_, drawn(0, "1", "A"), {}, 0, "t"};
        const QString path = name.isEmpty() ? QString() : out.filePath(name);
        const std::optional<platform::Failure> failure =
            failureOf([&] { label::saveSheetDocument(document, path); });
        QVERIFY(failure);
        QCOMPARE(failure->number(), int{platform::Failure::PathAccess});
        QVERIFY2(failure->description().contains(words), qPrintable(failure->description()));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"file", "folder"}));
        QCOMPARE(QDir(out.filePath("folder"))
                     .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 true);
        QCOMPARE(QFileInfo(out.filePath("file")).size(), 0);
    }

    // A file already there is replaced by a whole PDF, and kept as it was when the document is
    // refused.
    void existingFileIsReplacedOnlyWhole() {
        const QTemporaryDir out;
        const QString path = out.filePath("sheet.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("before");
        file.close();
        SheetDocument refused{request_, drawn(0, "1", "A"), {}, 2, "t"};
        QVERIFY(failureOf([&] { label::saveSheetDocument(refused, path); }));
        QCOMPARE(QFile(path).open(QIODevice::ReadOnly), true);
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("before"));
        refused.onlyPage = 0;
        label::saveSheetDocument(refused, path);
        QCOMPARE(sheet_fixture::pages(path), 1);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"sheet.pdf"});
    }

private:
    QTemporaryDir dir_;
    QString stock_;
    label::SheetRequest request_;
};

QTEST_MAIN(SheetDocumentsTest)
#include "tst_sheet_documents.moc"
