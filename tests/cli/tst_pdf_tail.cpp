// The subset names tagged in a PDF file where the toolkit wrote it, reading only what follows
// its last page: the same bytes as the pass over the whole file in memory.
#include <fonts.h>
#include <label_layout.h>
#include <pdf_subset_names.h>
#include <vector_label.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PDF of `pages` pages of labels in the label face and a Japanese face, as a sheet has them.
void writeLabels(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    QPainter painter(&writer);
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
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PdfTailTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::fonts::installSubstitutions(); }

    void tagsTheFileAsTheWholePassDoes_data() {
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 1;
        QTest::newRow("many pages") << 12;
    }
    void tagsTheFileAsTheWholePassDoes() {
        QFETCH(int, pages);
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("labels.pdf"));
        writeLabels(path, pages);
        const QByteArray written = contents(path);
        const QByteArray expected = cli::withSubsetBaseFonts(written);
        QVERIFY(expected != written); // there were names to tag
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(cli::tagSubsetBaseFonts(file));
        file.close();
        QCOMPARE(contents(path), expected);
    }

    // A file that is not as the toolkit writes it is left alone.
    void leavesOtherFilesAlone() {
        const QTemporaryDir folder;
        for (const QByteArray& bytes :
             {QByteArray(), QByteArray("%PDF-1.4\nstartxref\n999999\n%%EOF\n"),
              QByteArray("not a pdf at all")}) {
            const QString path = folder.filePath(QStringLiteral("other.pdf"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            file.write(bytes);
            file.flush();
            QVERIFY(!cli::tagSubsetBaseFonts(file));
            file.close();
            QCOMPARE(contents(path), bytes);
        }
    }
};

QTEST_MAIN(PdfTailTest)
#include "tst_pdf_tail.moc"
