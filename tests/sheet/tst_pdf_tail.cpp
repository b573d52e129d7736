// A PDF passed on as the toolkit writes it, only the part after its last page held back to
// tag the subset fonts' names: the same file as the pass over the whole PDF in memory.
#include "label/jobs/sheet_batch.h"

#include "label/render/label_layout.h"
#include "label/render/vector_label.h"
#include "label/sheet/pdf_subset_names.h"
#include "label/sheet/pdf_tail_filter.h"
#include "platform/draw/fonts.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>

namespace {

// `pages` pages of labels in the label face and a Japanese face, as a sheet has them; the
// tail held back before the document ends when a filter is given.
void writeLabels(QIODevice& device, int pages, label::PdfTailFilter* filter) {
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    QPainter painter(&writer);
    if (filter) {
        filter->passOn();
    }
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            writer.newPage();
        }
        for (int n = 0; n < 8; ++n) {
            painter.save();
            painter.translate(0, n * 1000);
            painter.scale(10, 10);
            label::paintLabel(painter, n % 5,
                              {QString::number(page), QStringLiteral("第%1甲板").arg(n),
                               QStringLiteral("LINE TWO"), QStringLiteral("三")});
            painter.restore();
        }
    }
    if (filter) {
        filter->holdTail();
    }
    painter.end();
}

// The document's identity and time of making, which differ between two writers, blanked.
QByteArray withoutIdentity(QByteArray pdf) {
    for (const char* pattern :
         {"/ID \\[<[0-9a-fA-F]+> <[0-9a-fA-F]+>\\]", "/CreationDate \\([^)]*\\)"}) {
        const QRegularExpression found(QString::fromLatin1(pattern));
        const QString text = QString::fromLatin1(pdf);
        for (const QRegularExpressionMatch& match : found.globalMatch(text)) {
            pdf.replace(match.capturedStart(), match.capturedLength(),
                        QByteArray(match.capturedLength(), 'x'));
        }
    }
    return pdf;
}

// A sink that takes `room` bytes and refuses the rest, as a full disk or a closed pipe does.
class FullSink : public QBuffer {
public:
    explicit FullSink(qint64 room) : room_(room) {}

protected:
    qint64 writeData(const char* data, qint64 size) override {
        if (QBuffer::size() + size > room_) {
            return -1;
        }
        return QBuffer::writeData(data, size);
    }

private:
    qint64 room_;
};

} // namespace

class PdfTailTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::fonts::installSubstitutions(); }

    void passesOnTheSameFileAsTheWholePass_data() {
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 1;
        QTest::newRow("many pages") << 12;
    }
    void passesOnTheSameFileAsTheWholePass() {
        QFETCH(int, pages);
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        writeLabels(whole, pages, nullptr);
        const QByteArray expected = label::withSubsetBaseFonts(whole.data());
        QVERIFY(expected != whole.data()); // there were names to tag

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        label::PdfTailFilter filter(sink);
        filter.open(QIODevice::WriteOnly);
        writeLabels(filter, pages, &filter);
        // The pages went on as they were written; only the tail was held.
        QVERIFY(sink.size() > 0 || pages == 1);
        QVERIFY(filter.finish());
        QCOMPARE(withoutIdentity(sink.data()), withoutIdentity(expected));
    }

    // However the writer cuts its bytes into writes, even one byte at a time through the
    // cross-reference table's header and entries, and wherever the pages end, the stream is
    // the same as the pass over the whole file; bytes laid out other than a PDF go on as they
    // came.
    void theSameWhereverTheWritesAreCut_data() {
        QTest::addColumn<qsizetype>("piece");
        QTest::addColumn<bool>("pdf");
        for (const qsizetype piece : {1, 7, 20, 64, 4096, 1 << 20}) {
            QTest::addRow("a PDF in writes of %lld bytes", static_cast<long long>(piece))
                << piece << true;
        }
        QTest::newRow("not a PDF") << qsizetype(3) << false;
    }
    void theSameWhereverTheWritesAreCut() {
        QFETCH(qsizetype, piece);
        QFETCH(bool, pdf);
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        writeLabels(whole, 3, nullptr);
        const QByteArray written =
            pdf ? whole.data() : QByteArray("%PDF-1.4\nxref\n0 3\nno table here\n");
        const QByteArray expected = pdf ? label::withSubsetBaseFonts(written) : written;
        // Where the last page starts, as the sheet writer's request comes before it is written.
        const qsizetype pagesEnd = pdf ? written.lastIndexOf("/Type /Page\n") : 4;
        QVERIFY(pagesEnd > 0);
        for (const qsizetype end : {pagesEnd, pagesEnd / 2}) {
            QBuffer sink;
            sink.open(QIODevice::WriteOnly);
            label::PdfTailFilter filter(sink);
            filter.open(QIODevice::WriteOnly);
            filter.passOn();
            filter.write(written.left(end));
            filter.holdTail();
            for (qsizetype at = end; at < written.size(); at += piece) {
                filter.write(written.mid(at, piece));
            }
            QVERIFY(filter.finish());
            QCOMPARE(sink.data(), expected);
        }
    }

    // A sink that fills up cuts the stream short and says so; nothing more is passed on.
    // Given the page's exact size, every page's box, which the toolkit writes in whole points,
    // becomes that size at the same length wherever the writes are cut, the last page's (written
    // with the document's end) too; nothing else changes.
    void pageBoxesExactWhereverTheWritesAreCut_data() {
        QTest::addColumn<qsizetype>("piece");
        for (const qsizetype piece : {1, 5, 11, 4096}) {
            QTest::addRow("writes of %lld bytes", static_cast<long long>(piece)) << piece;
        }
    }
    void pageBoxesExactWhereverTheWritesAreCut() {
        QFETCH(qsizetype, piece);
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        writeLabels(whole, 3, nullptr); // A4, the writer's default page
        const QByteArray rounded = "/MediaBox [0 0 595.000000 842.000000]";
        QCOMPARE(whole.data().count(rounded), 3);
        // The box's top stays at 842 pt, where the drawing starts, its bottom 841.89 pt below.
        const QByteArray exact = "/MediaBox [0 0.110236 595.275591 842]";
        QCOMPARE(exact.size(), rounded.size());
        const QByteArray expected =
            label::withSubsetBaseFonts(whole.data()).replace(rounded, exact);

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        label::PdfTailFilter filter(sink);
        filter.open(QIODevice::WriteOnly);
        filter.exactPage(QSizeF(210, 297) * (72 / 25.4));
        filter.passOn();
        const QByteArray written = whole.data();
        const qsizetype pagesEnd = written.lastIndexOf("/Type /Page\n");
        for (qsizetype at = 0; at < written.size(); at += piece) {
            if (at <= pagesEnd && pagesEnd < at + piece) {
                filter.write(written.mid(at, pagesEnd - at));
                filter.holdTail();
                filter.write(written.mid(pagesEnd, at + piece - pagesEnd));
            } else {
                filter.write(written.mid(at, piece));
            }
        }
        QVERIFY(filter.finish());
        QCOMPARE(sink.data().count(exact), 3);
        QCOMPARE(sink.data(), expected);
    }

    void aFullSinkCutsTheStreamShort() {
        FullSink sink(20000);
        sink.open(QIODevice::WriteOnly);
        label::PdfTailFilter filter(sink);
        filter.open(QIODevice::WriteOnly);
        writeLabels(filter, 6, &filter);
        QVERIFY(!filter.finish());
        QVERIFY(filter.failed());
        QVERIFY(sink.size() <= 20000);
    }

    // A run whose PDF reaches the limit stops there and says so; what the sink has is cut short
    // before the document's end, so that nothing reads it as a whole PDF.
    void aPdfAtItsLimitIsCutShort_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("whole");
        QTest::newRow("within the limit") << label::SheetWriter::maxBytes << true;
        QTest::newRow("past it after the first page") << qint64{2000} << false;
    }
    void aPdfAtItsLimitIsCutShort() {
        QFETCH(qint64, limit);
        QFETCH(bool, whole);
        label::SheetRequest request;
        request.layouts = {
            {2, 4, {10, 10}, {90, 25}, {label::naturalWidthMm, label::naturalHeightMm}}};
        int left = 40; // five pages of eight
        const label::jobs::SheetSource rows = [&left]() -> std::optional<label::jobs::SheetEntry> {
            if (left == 0) {
                return std::nullopt;
            }
            label::batch::LabelOrder order;
            order.line = 41 - left--;
            order.texts = label::defaultTexts();
            return order;
        };
        QStringList said;
        label::batch::RowReport report(
            QStringLiteral("rows.csv"), true, [&said](const QString& line) { said << line; },
            nullptr);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        const label::jobs::SheetOutcome outcome = label::jobs::layOutSheets(
            rows, request, {}, QStringLiteral("limit"), report,
            [](qint64 done) {
                label::batch::BatchProgress progress;
                progress.done = done;
                return progress;
            },
            sink, limit);
        QCOMPARE(outcome.failure.isEmpty(), whole);
        QCOMPARE(sink.data().startsWith("%PDF-"), true);
        QCOMPARE(sink.data().contains("%%EOF"), whole);
        QCOMPARE(sink.data().contains("\nxref\n"), whole);
        if (!whole) {
            QVERIFY2(outcome.failure.contains(QStringLiteral("split the input")),
                     qPrintable(outcome.failure));
            QVERIFY(outcome.labels > 0);
            QVERIFY(outcome.labels < 40);
        }
    }
};

QTEST_MAIN(PdfTailTest)
#include "tst_pdf_tail.moc"
