// The editor's sheet jobs through a real CUPS server that with_private_cups.sh runs for this
// test alone: the queues offered, the paper warned of, and what a printed sheet's job holds,
// read back from the server's job attributes and the PDF its backend captured.

#include "tests/print/private_cups.h"
#include "tests/print/sheet_fixture.h"

#include "label/printer/sheet_jobs.h"
#include "platform/base/failure.h"
#include "platform/draw/fonts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <optional>

Q_DECLARE_METATYPE(private_cups::Queue)

namespace {

using label::SheetDocument;
using private_cups::admin;
using private_cups::jobFiles;
using private_cups::Queue;
using private_cups::queueName;
using sheet_fixture::cellMm;
using sheet_fixture::drawn;

// A bound on a hung server only; a job normally arrives within milliseconds.
constexpr int jobArrivalLimitMs = 30000;

// One attribute the server keeps for the job.
QString jobAttribute(int job, const QString& name) {
    const QString socket = QString::fromUtf8(
        QUrl::toPercentEncoding(private_cups::environment("CUPS_SERVER"), QByteArray(), "/"));
    const QString attributes = QString::fromUtf8(sheet_fixture::run(
        "ipptool", {"-tv", QString("ipp://%1/jobs/%2").arg(socket, QString::number(job)),
                    "get-job-attributes.test"}));
    return QRegularExpression(QString(R"(^\s*%1 \([^)]*\) = (.*)$)").arg(name),
                              QRegularExpression::MultilineOption)
        .match(attributes)
        .captured(1)
        .trimmed();
}

// Every job file of every queue.
QStringList everyJobFile() {
    QStringList files;
    for (const Queue queue : private_cups::everyQueue()) {
        files << jobFiles(queue);
    }
    return files;
}

template <typename Act> std::optional<platform::Failure> failureOf(Act act) {
    try {
        act();
    } catch (const platform::Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace

class SheetJobsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!queueName().isEmpty(), "run this test under tests/print/with_private_cups.sh");
        for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm", "ipptool", "lpadmin"}) {
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                     qPrintable(QString("%1 is missing; install the Debian packages: apt-get "
                                        "install cups cups-client cups-ipp-utils poppler-utils")
                                    .arg(tool)));
        }
        platform::fonts::installSubstitutions();
        QVERIFY(dir_.isValid());
        request_ = sheet_fixture::stockRequest(sheet_fixture::writeStock(dir_));
    }

    void init() { private_cups::removeJobFiles(); }

    void cleanup() { admin({"lpadmin", "-d", queueName()}); }

    // Every queue of the server, the default chosen, asked again each time.
    void queuesAreOfferedWithTheDefault() {
        label::SheetJobs::Queues queues = jobs_.queues();
        queues.names.sort();
        QStringList expected{queueName(), queueName(Queue::Second), queueName(Queue::Letter)};
        expected.sort();
        QCOMPARE(queues.names, expected);
        QCOMPARE(queues.defaultName, queueName());
        admin({"lpadmin", "-d", queueName(Queue::Second)});
        QCOMPARE(jobs_.queues().defaultName, queueName(Queue::Second));
    }

    // Only a queue that names its paper is warned of, and only when that paper is not the
    // stock's.
    void paperIsWarnedOfWhenTheQueueNamesAnother_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QStringList>("words"); // empty: no warning
        const QString letter = queueName(Queue::Letter);
        QTest::newRow("an A4 stock on Letter")
            << letter << QSizeF(210, 297)
            << QStringList{"「" + letter + "」", "na_letter_8.5x11in", "215.9 × 279.4 mm",
                           "A4（210 × 297 mm）", "入れてから"};
        QTest::newRow("a Letter stock on Letter")
            << letter << QSizeF(215.9, 279.4) << QStringList();
        QTest::newRow("a Letter stock on a raw queue")
            << queueName() << QSizeF(215.9, 279.4) << QStringList();
        QTest::newRow("the default queue, unnamed")
            << QString() << QSizeF(100, 150) << QStringList();
    }
    void paperIsWarnedOfWhenTheQueueNamesAnother() {
        QFETCH(const QString, queue);
        QFETCH(const QSizeF, page);
        QFETCH(const QStringList, words);
        const QString warning = jobs_.paperWarning(queue, label::sheetOfPaper(page));
        QCOMPARE(warning.isEmpty(), words.isEmpty());
        for (const QString& word : words) {
            QVERIFY2(warning.contains(word), qPrintable(warning));
        }
    }

    // Places 1-4 used and three copies: one A4 page, asked for by name and unscaled, whose
    // labels sit in cells 5-7 of the stock's figures, the same document a save writes; a queue
    // on Letter whose filters would fit the page onto its paper leaves it as it is.
    void printedSheetLandsInTheFreeCells_data() {
        QTest::addColumn<Queue>("queue");
        QTest::newRow("raw") << Queue::Default;
        QTest::newRow("filtering, on Letter") << Queue::Letter;
    }
    void printedSheetLandsInTheFreeCells() {
        QFETCH(const Queue, queue);
        SheetDocument document{request_, drawn(1, "7", "Kitchen"), {}, 0, "Door labels"};
        document.request.skipped = {1, 2, 3, 4};
        document.request.copies = 3;
        const int job = jobs_.print(queueName(queue), document);
        QVERIFY(job > 0);
        QCOMPARE(jobAttribute(job, "media"), QString("A4"));
        QCOMPARE(jobAttribute(job, "print-scaling"), QString("none"));
        QCOMPARE(jobAttribute(job, "job-name"), QString("Door labels"));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(queue).size(), 1, jobArrivalLimitMs);
        const QString printed = jobFiles(queue).first();
        QCOMPARE(sheet_fixture::pages(printed), 1);
        // A4, which the filters give in whole points.
        QVERIFY2(QRegularExpression(R"(^595(\.\d+)? x 84[12](\.\d+)?$)")
                     .match(sheet_fixture::pageSize(printed))
                     .hasMatch(),
                 qPrintable(sheet_fixture::pageSize(printed)));

        SheetDocument alone = document;
        alone.request.skipped.clear();
        alone.request.copies = 1;
        const QString first = dir_.filePath("alone.pdf");
        label::saveSheetDocument(alone, first);
        const QList<QRectF> reference = sheet_fixture::boxesOf(first, 1, "Kitchen");
        QCOMPARE(reference.size(), 1);
        const QPointF inCell = reference[0].topLeft() - cellMm(1).topLeft();
        const QList<QRectF> boxes = sheet_fixture::boxesOf(printed, 1, "Kitchen");
        QCOMPARE(boxes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QPointF expected = cellMm(5 + i).topLeft() + inCell;
            QVERIFY2(std::abs(boxes[i].x() - expected.x()) <= 0.1 &&
                         std::abs(boxes[i].y() - expected.y()) <= 0.1,
                     qPrintable(QString("label %1 at (%2, %3) mm, cell %4 at (%5, %6)")
                                    .arg(i + 1)
                                    .arg(boxes[i].x())
                                    .arg(boxes[i].y())
                                    .arg(5 + i)
                                    .arg(expected.x())
                                    .arg(expected.y())));
        }
        if (queue == Queue::Default) {
            // Passed through as sent.
            const QString saved = dir_.filePath("saved.pdf");
            label::saveSheetDocument(document, saved);
            QCOMPARE(sheet_fixture::raster(printed, 1), sheet_fixture::raster(saved, 1));
        }
    }

    // A composed sheet is one page with each label's texts; a page printed again is that page
    // alone, on the queue named.
    void composedSheetAndPagePrintedAgain() {
        SheetDocument composed{request_, drawn(0, "0", "unused"), {}, 0, "Composed"};
        composed.composed = {
            {1, drawn(0, "1", "ALPHA")}, {2, drawn(2, "2", "BETA")}, {3, drawn(4, "3", "GAMMA")}};
        jobs_.print(queueName(Queue::Second), composed);
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Second).size(), 1, jobArrivalLimitMs);
        const QString printed = jobFiles(Queue::Second).first();
        QCOMPARE(sheet_fixture::pages(printed), 1);
        const QString text = QString::fromUtf8(sheet_fixture::run("pdftotext", {printed, "-"}));
        for (const char* word : {"ALPHA", "BETA", "GAMMA"}) {
            QVERIFY2(text.contains(word), qPrintable(text));
        }
        QVERIFY(!text.contains("unused"));

        SheetDocument run{request_, drawn(3, "5", "Shelf"), {}, 2, "Again"};
        run.request.copies = 30;
        jobs_.print(queueName(Queue::Second), run);
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Second).size(), 2, jobArrivalLimitMs);
        const QString again = jobFiles(Queue::Second).last();
        QCOMPARE(sheet_fixture::pages(again), 1);
        QCOMPARE(sheet_fixture::boxesOf(again, 1, "Shelf").size(), 9);
    }

    // A title the server cannot keep as it stands is sent as it can, not left for the server to
    // replace with "Untitled": without control characters, and cut within its 255 bytes.
    void titleIsSentAsTheServerKeepsIt() {
        const QChar ra(0x30e9); // three bytes of UTF-8
        SheetDocument document{
            request_, drawn(0, "1", "A"), {}, 0, "Door\tlabels " + QString(90, ra)};
        const int job = jobs_.print(queueName(Queue::Second), document);
        QCOMPARE(jobAttribute(job, "job-name"), "Doorlabels " + QString(81, ra));
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Second).size(), 1, jobArrivalLimitMs);
    }

    // A stopped queue takes the job and holds it: the user is told once that it waits, as for
    // 「印刷」; a queue that prints has nothing to tell.
    void stoppedQueueIsToldAndHoldsTheJob() {
        const QString queue = queueName(Queue::Second);
        SheetDocument document{request_, drawn(0, "1", "A"), {}, 0, "Held"};
        admin({"cupsdisable", queue});
        const int job = jobs_.print(queue, document);
        const QString notice = jobs_.takeNotice();
        admin({"cupsenable", queue});
        QVERIFY(job > 0);
        for (const QString& part : {"「" + queue + "」", QString("停止"), QString("再開")}) {
            QVERIFY2(notice.contains(part), qPrintable(notice));
        }
        QCOMPARE(jobs_.takeNotice(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Second).size(), 1, jobArrivalLimitMs);
        jobs_.print(queue, document);
        QCOMPARE(jobs_.takeNotice(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(jobFiles(Queue::Second).size(), 2, jobArrivalLimitMs);
    }

    // What the server refuses and what cannot be laid out come back as a Japanese failure that
    // says what to do, and no job reaches any queue.
    void failuresAreToldAndPrintNothing_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("onlyPage");
        QTest::addColumn<QStringList>("admin"); // run before, undone after
        QTest::addColumn<QStringList>("words");
        QTest::newRow("an unknown queue")
            << "nowhere" << 0 << QStringList() << QStringList{"「nowhere」が見つかりません"};
        QTest::newRow("a queue refusing jobs")
            << queueName() << 0 << QStringList{"cupsreject", queueName()}
            << QStringList{"受け付けませんでした", "「印刷」"};
        QTest::newRow("a page past the run")
            << queueName() << 5 << QStringList() << QStringList{"5 ページ目はありません"};
    }
    void failuresAreToldAndPrintNothing() {
        QFETCH(const QString, queue);
        QFETCH(const int, onlyPage);
        QFETCH(const QStringList, admin);
        QFETCH(const QStringList, words);
        if (!admin.isEmpty()) {
            private_cups::admin(admin);
        }
        SheetDocument document{request_, drawn(0, "1", "A"), {}, onlyPage, "Refused"};
        const std::optional<platform::Failure> failure =
            failureOf([&] { jobs_.print(queue, document); });
        if (!admin.isEmpty()) {
            private_cups::admin({"cupsaccept", admin.last()});
        }
        QVERIFY(failure);
        for (const QString& word : words) {
            QVERIFY2(failure->description().contains(word), qPrintable(failure->description()));
        }
        QTest::qWait(200); // a job wrongly sent would have arrived by now
        QCOMPARE(everyJobFile(), QStringList());
        QCOMPARE(QString::fromUtf8(sheet_fixture::run("lpstat", {"-o"})).trimmed(), QString());
    }

    // A print module that cannot be loaded is told like a missing printer, on every call.
    void missingModuleIsTold() {
        label::SheetJobs missing(dir_.filePath("velmora-print.so"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::optional<platform::Failure> failure = failureOf([&] { missing.queues(); });
            QVERIFY(failure);
            QCOMPARE(failure->number(), int{platform::Failure::Printer});
            QVERIFY2(failure->description().contains("印刷機能"),
                     qPrintable(failure->description()));
        }
    }

private:
    QTemporaryDir dir_;
    label::SheetRequest request_;
    label::SheetJobs jobs_{VELMORA_PRINT_MODULE};
};

QTEST_MAIN(SheetJobsTest)
#include "tst_sheet_jobs.moc"
