// Sheets of labels as PDF and labels at a larger scale, checked through the real program and
// the PDF tools a user would read the result with.
#include "tests/support/edge_comparison.h"
#include "tests/support/test_files.h"

#include "label/form/form1.h"
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "label/sheet/pdf_subset_names.h"
#include "platform/draw/canvas.h"
#include "platform/draw/fonts.h"
#include "platform/draw/pictures.h"
#include "platform/window/picturebox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <optional>

#include <signal.h>
#include <sys/stat.h>

namespace {

using velmora_test::contents;
using velmora_test::writeFile;

struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run runTool(const QString& program, const QStringList& arguments, const QString& folder,
            const QByteArray& input = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300'000) || process.exitStatus() != QProcess::NormalExit) {
        qFatal("%s did not finish: %s", qPrintable(program), qPrintable(process.errorString()));
    }
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

Run velmoraLabel(const QStringList& arguments, const QString& folder,
                 const QByteArray& input = {}) {
    return runTool(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments, folder, input);
}

int pageCount(const QString& pdf) {
    const Run info = runTool(QStringLiteral("pdfinfo"), {pdf}, QDir::currentPath());
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(QString::fromUtf8(info.out));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString pageText(const QString& pdf, int page) {
    const QString number = QString::number(page);
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                     {"-raw", "-f", number, "-l", number, pdf, "-"},
                                     QDir::currentPath())
                                 .out);
}

// The page's text in poppler's reading order, which keeps a turned line whole.
QString readingText(const QString& pdf, int page) {
    const QString number = QString::number(page);
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                     {"-f", number, "-l", number, pdf, "-"}, QDir::currentPath())
                                 .out);
}

// Whether `texts` come back from the page's text in order, each one whole: a text split by
// another in the reading order is a fault a search or a screen reader trips over.
bool wholeAndInOrder(const QString& pageText, const QStringList& texts) {
    const QString flat = pageText.simplified();
    qsizetype from = 0;
    for (const QString& text : texts) {
        const qsizetype at = flat.indexOf(text.simplified(), from);
        if (at < 0) {
            return false;
        }
        from = at + text.simplified().size();
    }
    return true;
}

// A part of one page, in millimetres from its top-left corner, drawn at `dpi`.
QImage rendered(const QString& pdf, int page, int dpi, const QRectF& area) {
    const double perMm = dpi / 25.4;
    const QTemporaryDir scratch;
    const QString root = scratch.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    runTool(QStringLiteral("pdftoppm"),
            {"-r", QString::number(dpi), "-f", number, "-l", number, "-png", "-singlefile", "-x",
             QString::number(std::lround(area.x() * perMm)), "-y",
             QString::number(std::lround(area.y() * perMm)), "-W",
             QString::number(std::lround(area.width() * perMm)), "-H",
             QString::number(std::lround(area.height() * perMm)), pdf, root},
            QDir::currentPath());
    return QImage(root + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The label at its natural size: 284 × 58 pixels at 96 dpi.
constexpr double labelWidth = 284 * 25.4 / 96;
constexpr double labelHeight = 58 * 25.4 / 96;

bool isBar(QRgb pixel, QRgb bar) {
    return std::abs(qRed(pixel) - qRed(bar)) + std::abs(qGreen(pixel) - qGreen(bar)) +
               std::abs(qBlue(pixel) - qBlue(bar)) <
           100;
}

// The bar's extent in an image of part of a page: across the row through its middle, where
// both rounded ends reach the label's sides, and down a column clear of the stripes.
std::optional<QRectF> barExtent(const QImage& image, QPointF origin, double perMm, QRgb bar) {
    const int middleRow = image.height() / 2;
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (isBar(image.pixel(x, middleRow), bar)) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    if (left < 0) {
        return std::nullopt;
    }
    const int column = left + (right - left) / 2; // half-way, between stripes and right end
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (isBar(image.pixel(column, y), bar)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    return QRectF(origin.x() + left / perMm, origin.y() + top / perMm, (right - left + 1) / perMm,
                  (bottom - top + 1) / perMm);
}

QByteArray csvRows(int count) {
    QByteArray csv = "number,line1,line2,line3\n";
    for (int row = 1; row <= count; ++row) {
        csv += QStringLiteral("%1,LINE ONE OF ROW %1,SECOND LINE %1,THIRD LINE %1\n")
                   .arg(row)
                   .toUtf8();
    }
    return csv;
}

QStringList rowTexts(int row) {
    return {QStringLiteral("%1 LINE ONE OF ROW %1").arg(row),
            QStringLiteral("SECOND LINE %1").arg(row), QStringLiteral("THIRD LINE %1").arg(row)};
}

// How many labels of rows first… follow one another in the text, in order.
int labelsInOrder(const QString& text, int first) {
    qsizetype at = 0;
    int row = first;
    for (;; ++row) {
        for (const QString& expected : rowTexts(row)) {
            // Texts of neighbouring labels may share a line of the extracted text.
            const QRegularExpression whole(QRegularExpression::escape(expected) +
                                           QStringLiteral("(?=\\s|$)"));
            const QRegularExpressionMatch match = whole.match(text, at);
            if (!match.hasMatch()) {
                return row - first;
            }
            at = match.capturedEnd();
        }
    }
}

QImage editorsLabel(int background, const label::LabelTexts& texts) {
    label::Form1 form;
    form.Show();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        form.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(i + 1))->setText(texts[i]);
    }
    form.findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(background))->click();
    form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    return form.findChild<platform::PictureBox*>("Picture1(5)")->image();
}

double meanDifference(const QImage& a, const QImage& b) {
    long long total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q));
        }
    }
    return static_cast<double>(total) / (3.0 * a.width() * a.height());
}

// Where the texts' ink lies: the white of the glyphs over the much darker bar and field,
// weighted, in one part of the label; and how much of it there is.
struct Ink {
    double amount = 0;
    QPointF centre;
};

Ink inkIn(const QImage& image, const QRect& part) {
    Ink ink;
    QPointF sum;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // No bar or field colour has a channel above 40; the glyphs are white.
            const int weight =
                std::max(0, std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) - 40);
            ink.amount += weight;
            sum += QPointF(x, y) * weight;
        }
    }
    ink.centre = ink.amount > 0 ? sum / ink.amount : QPointF();
    return ink;
}

// Template files of our own, in the catalogue's format: cells wider than the label's aspect,
// cells taller than wide, and a sheet of two grids.
const char* const wideStock = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Wide" size="A4" description="Landscape cells">
    <Label-rectangle id="0" width="80mm" height="30mm" round="2mm">
      <Markup-margin size="2mm"/>
      <Layout nx="2" ny="3" x0="20mm" y0="30mm" dx="90mm" dy="40mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";
const char* const tallStock = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Tall" size="Other" width="100mm" height="220mm">
    <Label-rectangle id="0" width="0.9843in" height="90mm" round="0">
      <Markup-margin size="1mm"/>
      <Layout nx="3" ny="2" x0="10mm" y0="20mm" dx="30mm" dy="100mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";
const char* const twoGridStock = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Bond" size="A5">
    <Label-rectangle id="0" width="60mm" height="20mm" round="0">
      <Layout nx="2" ny="1" x0="10mm" y0="10mm" dx="70mm" dy="0"/>
      <Layout nx="1" ny="1" x0="45mm" y0="60mm" dx="0" dy="0"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

// The label fitted into a cell as the program must fit it, in millimetres on the page.
struct Fitted {
    QRectF box;
    bool turned = false;
};

Fitted fittedIn(const QRectF& cell, double margin, bool mayTurn = true) {
    const double aspect = 284.0 / 58.0;
    const QRectF room = cell.adjusted(margin, margin, -margin, -margin);
    const double upright = std::min(room.width(), room.height() * aspect);
    const double turned = std::min(room.height(), room.width() * aspect);
    const bool turn = mayTurn && turned > upright;
    const double length = turn ? turned : upright;
    const QSizeF size = turn ? QSizeF(length / aspect, length) : QSizeF(length, length / aspect);
    return {QRectF(room.center() - QPointF(size.width() / 2, size.height() / 2), size), turn};
}

const std::array<QRgb, 5> barColours{0xFF752219, 0xFF006187, 0xFF800780, 0xFF000780, 0xFF6F850A};

} // namespace

Q_DECLARE_METATYPE(label::LabelTexts)

class SheetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder_;
    QDir dir_;

    // A template of round labels, which a sheet refuses by its shape.
    void writeRoundTemplate() const {
        writeFile(dir_.filePath("round.template"), R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Test" part="Dots" size="A4">
    <Label-round id="0" radius="10mm">
      <Layout nx="4" ny="5" x0="10mm" y0="10mm" dx="25mm" dy="25mm"/>
    </Label-round>
  </Template>
</Glabels-templates>
)");
    }

private slots:
    // The editor's faces, as the program has them.
    void initTestCase() { platform::fonts::installSubstitutions(); }

    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        dir_ = QDir(folder_->path());
    }
    void cleanup() { folder_.reset(); }

    // A FIFO named as the template, or linked among the user's own, is answered at once and
    // named; a normal run takes a second, the wait allowed is far longer.
    void templateFifosAnswered_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("err");
        QTest::addColumn<QString>("notErr");
        const QString passed = "warning: '%1/.glabels/pipe.template' is a named pipe (FIFO)";
        QTest::addRow("--list-templates") << QStringList{"--list-templates", "MKII"} << 0
                                          << "Mine:A4/24/MKII" << QStringList{passed} << "";
        QTest::addRow("--list-templates --quiet")
            << QStringList{"--list-templates", "MKII", "--quiet"} << 0 << "Mine:A4/24/MKII"
            << QStringList{} << "warning";
        QTest::addRow("--template BRAND:PART")
            << QStringList{"--number", "1", "--template", "Mine:A4/24/MKII", "-o", "a.pdf"} << 0
            << "" << QStringList{passed, "1 label on 1 page"} << "";
        QTest::addRow("--template FIFO")
            << QStringList{"--number", "1", "--template", "./fifo.xml", "-o", "a.pdf"} << 2 << ""
            << QStringList{"--template ./fifo.xml: nothing was written to the pipe './fifo.xml'"}
            << "warning";
    }
    void templateFifosAnswered() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QStringList, err);
        QFETCH(QString, notErr);
        const QString home = dir_.absolutePath();
        QVERIFY(dir_.mkpath(".glabels"));
        for (const char* fifo : {"fifo", "fifo.xml"}) {
            QVERIFY(::mkfifo(QFile::encodeName(dir_.filePath(fifo)).constData(), 0600) == 0);
        }
        QVERIFY(QFile::link(dir_.filePath("fifo"), dir_.filePath(".glabels/pipe.template")));
        writeFile(dir_.filePath(".glabels/mine.template"), R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Mine" part="A4/24/MKII" size="A4">
    <Label-rectangle id="0" width="63.5mm" height="33.9mm" round="0">
      <Layout nx="3" ny="8" x0="9.75mm" y0="12.9mm" dx="66mm" dy="33.9mm"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)");
        QProcess process;
        process.setWorkingDirectory(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.remove("XDG_CONFIG_HOME");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM), arguments);
        if (!process.waitForFinished(60'000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("no answer within 60 s: velmora-label waited on a FIFO");
        }
        const QString said = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(out),
                 qPrintable(said));
        for (const QString& words : err) {
            QVERIFY2(said.contains(words.contains("%1") ? words.arg(home) : words),
                     qPrintable(said));
        }
        QVERIFY2(notErr.isEmpty() || !said.contains(notErr), qPrintable(said));
    }

    // A4 with the default 10 mm margins and 2 mm gaps holds 2 columns and 16 rows:
    // (190 + 2) / (75.14 + 2) and (277 + 2) / (15.35 + 2).
    void pagesHoldTheirLabelsInCsvOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("one label") << 1 << QList<int>{1};
        QTest::newRow("a page full") << 32 << QList<int>{32};
        QTest::newRow("a page full and one") << 33 << QList<int>{32, 1};
    }
    void pagesHoldTheirLabelsInCsvOrder() {
        QFETCH(int, rows);
        QFETCH(QList<int>, perPage);
        writeFile(dir_.filePath("labels.csv"), csvRows(rows));
        const Run run = velmoraLabel({"--batch", "labels.csv", "--sheet", "A4", "-o", "sheets.pdf"},
                                     dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(
                     rows == 1
                         ? QStringLiteral("1 label on 1 page")
                         : QStringLiteral("%1 labels on %2 page").arg(rows).arg(perPage.size())),
                 qPrintable(run.err));
        const QString pdf = dir_.filePath("sheets.pdf");
        QCOMPARE(pageCount(pdf), perPage.size());
        int first = 1;
        for (qsizetype page = 0; page < perPage.size(); ++page) {
            QCOMPARE(labelsInOrder(pageText(pdf, static_cast<int>(page) + 1), first),
                     perPage[page]);
            first += perPage[page];
        }
    }

    // Every face the texts use travels in the file, as a subset named as one, and the file
    // stays whole for a reader after the names are tagged.
    void fontsAreEmbeddedAsSubsets() {
        const Run run = velmoraLabel(
            {"--sheet", "A5", "--number", "日本", "--line1", "LATIN AND 日本語", "-o", "fonts.pdf"},
            dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString pdf = dir_.filePath("fonts.pdf");
        const QStringList fonts =
            QString::fromUtf8(runTool("pdffonts", {pdf}, dir_.path()).out).split(u'\n');
        int faces = 0;
        for (const QString& line : fonts.mid(2)) {
            if (line.isEmpty()) {
                continue;
            }
            ++faces;
            const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            QVERIFY2(columns.size() > 5, qPrintable(line));
            QVERIFY2(columns[columns.size() - 5] == u"yes", qPrintable(line)); // embedded
            QVERIFY2(columns[columns.size() - 4] == u"yes", qPrintable(line)); // subset
            QVERIFY2(QRegularExpression("^[A-Z]{6}\\+").match(columns[0]).hasMatch(),
                     qPrintable(line));
        }
        QCOMPARE(faces, 2); // the label face, and a Japanese gothic for what it lacks
        QVERIFY(pageText(pdf, 1).contains(QStringLiteral("日本\nLATIN AND 日本語")) ||
                pageText(pdf, 1).contains(QStringLiteral("日本 LATIN AND 日本語")));
        const Run check = runTool("pdfinfo", {"-meta", pdf}, dir_.path());
        QCOMPARE(check.exitCode, 0);
        QVERIFY2(!check.err.contains("rror"), qPrintable(check.err));
        QCOMPARE(rendered(pdf, 1, 96, QRectF(10, 10, labelWidth, labelHeight)).size(),
                 QSize(284, 58));
    }

    // Bytes that are not laid out as the toolkit writes them are left alone.
    void unexpectedFilesKeepTheirBytes() {
        for (const QByteArray& bytes :
             {QByteArray(), QByteArray("%PDF-1.4\nstartxref\n999999\n%%EOF\n"),
              QByteArray("not a pdf at all")}) {
            QCOMPARE(label::withSubsetBaseFonts(bytes), bytes);
        }
    }

    // The first and last label of a full page, found by the bar's edges on the rendered page.
    void labelsSitWhereTheGridPutsThem_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSizeF>("sheet");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("margin");
        QTest::addColumn<QSizeF>("gap");
        const QSizeF a4(210, 297);
        const QSizeF letter(215.9, 279.4);
        const QSizeF a4Across(297, 210);
        const QSizeF letterAcross(279.4, 215.9);
        const QSizeF defaultGap(2, 2);
        for (const bool marks : {false, true}) {
            const QStringList crop = marks ? QStringList{"--crop-marks"} : QStringList{};
            const char* suffix = marks ? ", crop marks" : "";
            QTest::addRow("A4%s", suffix)
                << QStringList{"--sheet", "A4"} + crop << a4 << labelWidth << 10.0 << defaultGap;
            QTest::addRow("A4 landscape%s", suffix)
                << QStringList{"--sheet", "a4", "--landscape"} + crop << a4Across << labelWidth
                << 10.0 << defaultGap;
            QTest::addRow("Letter%s", suffix) << QStringList{"--sheet", "Letter"} + crop << letter
                                              << labelWidth << 10.0 << defaultGap;
            QTest::addRow("Letter landscape%s", suffix)
                << QStringList{"--sheet", "letter", "--landscape"} + crop << letterAcross
                << labelWidth << 10.0 << defaultGap;
        }
        QTest::newRow("own size, margin, gaps and width")
            << QStringList{"--sheet",  "180x120",    "--margin", "7.5mm",       "--gap",
                           "4.25,1.5", "--scale-to", "50mm",     "--crop-marks"}
            << QSizeF(180, 120) << 50.0 << 7.5 << QSizeF(4.25, 1.5);
    }
    void labelsSitWhereTheGridPutsThem() {
        QFETCH(QStringList, options);
        QFETCH(QSizeF, sheet);
        QFETCH(double, width);
        QFETCH(double, margin);
        QFETCH(QSizeF, gap);
        const QSizeF label(width, width * 58 / 284);
        const auto fits = [](double room, double size, double space) {
            return static_cast<int>((room + space) / (size + space));
        };
        const int columns = fits(sheet.width() - 2 * margin, label.width(), gap.width());
        const int rows = fits(sheet.height() - 2 * margin, label.height(), gap.height());
        writeFile(dir_.filePath("labels.csv"), csvRows(columns * rows));
        const Run run = velmoraLabel(
            QStringList{"--batch", "labels.csv", "-o", "sheets.pdf"} + options, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString pdf = dir_.filePath("sheets.pdf");
        QCOMPARE(pageCount(pdf), 1);

        constexpr int dpi = 600;
        constexpr double perMm = dpi / 25.4;
        constexpr double tolerance = 0.1;
        const bool marks = options.contains("--crop-marks");
        for (const int cell : {0, columns * rows - 1}) {
            const int column = cell % columns;
            const int row = cell / columns;
            const QRectF expected(QPointF(margin + column * (label.width() + gap.width()),
                                          margin + row * (label.height() + gap.height())),
                                  label);
            const QRectF area = expected.adjusted(-1, -1, 1, 1);
            const QImage image = rendered(pdf, 1, dpi, area);
            const QPointF origin(std::lround(area.x() * perMm) / perMm,
                                 std::lround(area.y() * perMm) / perMm);
            const std::optional<QRectF> found = barExtent(image, origin, perMm, barColours[0]);
            QVERIFY2(found, qPrintable(QStringLiteral("no label in cell %1").arg(cell)));
            const auto report = [&] {
                return QStringLiteral("cell %1: expected %2,%3 %4x%5 mm, found %6,%7 %8x%9 mm")
                    .arg(cell)
                    .arg(expected.x())
                    .arg(expected.y())
                    .arg(expected.width())
                    .arg(expected.height())
                    .arg(found->x())
                    .arg(found->y())
                    .arg(found->width())
                    .arg(found->height());
            };
            QVERIFY2(std::abs(found->left() - expected.left()) <= tolerance, qPrintable(report()));
            QVERIFY2(std::abs(found->top() - expected.top()) <= tolerance, qPrintable(report()));
            QVERIFY2(std::abs(found->right() - expected.right()) <= tolerance,
                     qPrintable(report()));
            QVERIFY2(std::abs(found->bottom() - expected.bottom()) <= tolerance,
                     qPrintable(report()));
        }
        // The first label's top-left mark runs left along its top edge, clear of the label.
        const QImage corner = rendered(pdf, 1, dpi, QRectF(margin - 4, margin - 4, 4, 8));
        const auto dark = [&](double xMm, double yMm) {
            const QRgb pixel = corner.pixel(static_cast<int>((xMm - margin + 4) * perMm),
                                            static_cast<int>((yMm - margin + 4) * perMm));
            return qGray(pixel) < 128;
        };
        QCOMPARE(dark(margin - 2, margin), marks);
        QVERIFY(!dark(margin - 2, margin + 1));
        QVERIFY(!dark(margin - 0.2, margin)); // the gap between the corner and its mark
    }

    // Every page has its exact size, which the toolkit's writer rounds to whole points, in a
    // file a PDF checker finds sound; the labels stay where they were on the page, measured
    // from its top-left corner.
    void pagesHaveTheirExactSize_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<double>("margin");
        QTest::newRow("A4") << QStringList{"--sheet", "A4"} << QSizeF(595.276, 841.89) << 10.0;
        QTest::newRow("a size in millimetres")
            << QStringList{"--sheet", "100x50"} << QSizeF(283.465, 141.732) << 10.0;
        // A roll's page is its label rounded up to the hundredth of a millimetre a custom
        // paper size is given in: 75.15 x 15.35 mm.
        QTest::newRow("a label roll")
            << QStringList{"--sheet", "label"} << QSizeF(213.024, 43.5118) << 0.0;
        QTest::newRow("Letter across, whole points already")
            << QStringList{"--sheet", "Letter", "--landscape"} << QSizeF(792, 612) << 10.0;
    }
    void pagesHaveTheirExactSize() {
        QFETCH(QStringList, options);
        QFETCH(QSizeF, points);
        QFETCH(double, margin);
        writeFile(dir_.filePath("labels.csv"), csvRows(65));
        const Run run = velmoraLabel(
            QStringList{"--batch", "labels.csv", "-o", "sheets.pdf"} + options, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString pdf = dir_.filePath("sheets.pdf");
        const int pages = pageCount(pdf);
        QVERIFY(pages >= 2);

        const Run check = runTool("qpdf", {"--check", pdf}, dir_.path());
        QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out.constData());
        const QString sizes = QString::fromUtf8(
            runTool("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf}, dir_.path()).out);
        static const QRegularExpression pageSize(
            QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"),
            QRegularExpression::MultilineOption);
        int measured = 0;
        for (const QRegularExpressionMatch& size : pageSize.globalMatch(sizes)) {
            ++measured;
            QVERIFY2(std::abs(size.captured(1).toDouble() - points.width()) < 0.01 &&
                         std::abs(size.captured(2).toDouble() - points.height()) < 0.01,
                     qPrintable(size.captured(0)));
        }
        QCOMPARE(measured, pages);

        constexpr int dpi = 600;
        constexpr double perMm = dpi / 25.4;
        const QRectF area(std::max(0.0, margin - 1), std::max(0.0, margin - 1), labelWidth + 2,
                          labelHeight + 2);
        for (const int page : {1, pages}) {
            const QImage image = rendered(pdf, page, dpi, area);
            const QPointF origin(std::lround(area.x() * perMm) / perMm,
                                 std::lround(area.y() * perMm) / perMm);
            const std::optional<QRectF> found = barExtent(image, origin, perMm, barColours[0]);
            QVERIFY2(found, qPrintable(QStringLiteral("no label on page %1").arg(page)));
            const QString where = QStringLiteral("page %1: label at %2, %3 mm, %4 x %5 mm")
                                      .arg(page)
                                      .arg(found->x())
                                      .arg(found->y())
                                      .arg(found->width())
                                      .arg(found->height());
            constexpr double tolerance = 0.1;
            QVERIFY2(std::abs(found->x() - margin) <= tolerance &&
                         std::abs(found->y() - margin) <= tolerance &&
                         std::abs(found->width() - labelWidth) <= tolerance &&
                         std::abs(found->height() - labelHeight) <= tolerance,
                     qPrintable(where));
        }
    }

    // On stock the bar of each label lies where its cell puts it: fitted inside the markup
    // margin, centred, turned in a tall cell; found on the page rendered at 600 dpi.
    void stockLabelsSitInTheirCells_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<QRectF>>("cells"); // by place, from the first filled
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("mayTurn");
        QTest::addColumn<QPointF>("offset");
        const QList<QRectF> wide{QRectF(20, 30, 80, 30),  QRectF(110, 30, 80, 30),
                                 QRectF(20, 70, 80, 30),  QRectF(110, 70, 80, 30),
                                 QRectF(20, 110, 80, 30), QRectF(110, 110, 80, 30)};
        const double tallWidth = 0.9843 * 25.4;
        QList<QRectF> tall;
        for (int place = 0; place < 6; ++place) {
            const int row = place / 3;
            tall << QRectF(10 + (place % 3) * 30, 20 + row * 100, tallWidth, 90);
        }
        QTest::newRow("landscape cells")
            << QStringList{"--template", "wide.template"} << QByteArray(wideStock) << 6 << wide
            << 2.0 << true << QPointF();
        QTest::newRow("portrait cells, turned")
            << QStringList{"--template", "./tall.xml"} << QByteArray(tallStock) << 6 << tall << 1.0
            << true << QPointF();
        QTest::newRow("portrait cells, upright")
            << QStringList{"--template", "./tall.xml", "--no-turn"} << QByteArray(tallStock) << 6
            << tall << 1.0 << false << QPointF();
        QTest::newRow("two grids")
            << QStringList{"--template", "bond.template"} << QByteArray(twoGridStock) << 3
            << QList<QRectF>{QRectF(10, 10, 60, 20), QRectF(80, 10, 60, 20), QRectF(45, 60, 60, 20)}
            << 0.0 << true << QPointF();
        QTest::newRow("from the third place, moved")
            << QStringList{"--template", "wide.template", "--first", "3", "--offset", "1.5,-2"}
            << QByteArray(wideStock) << 4 << wide.mid(2) << 2.0 << true << QPointF(1.5, -2);
        QList<QRectF> box;
        for (int place = 0; place < 21; ++place) {
            const int row = place / 3;
            box << QRectF(7.75 + (place % 3) * 66, 15.15 + row * 38.1, 63.5, 38.1);
        }
        QTest::newRow("as the box prints it")
            << QStringList{"--sheet",      "A4",    "--label-size",  "63.5x38.1",
                           "--labels",     "3x7",   "--pitch",       "66x38.1",
                           "--top-margin", "15.15", "--left-margin", "7.75"}
            << QByteArray() << 21 << box << 0.0 << true << QPointF();
        QTest::newRow("as the box prints it, from a sheet file")
            << QStringList{"--template", "box.sheet"}
            << QByteArray("# the box's figures\npage = A4\nlabel-size = 63.5x38.1\nlabels = 3x7\n"
                          "pitch = 66x38.1\ntop-margin = 15.15\nleft-margin = 7.75\n")
            << 21 << box << 0.0 << true << QPointF();
        QTest::newRow("the catalogue's format under a sheet file's name")
            << QStringList{"--template", "wide.sheet"} << QByteArray(wideStock) << 6 << wide << 2.0
            << true << QPointF();
        // The installed catalogue where it is; under CI it must be.
        if (QFile::exists("/usr/share/libglabels-3.0/templates/paper-sizes.xml") ||
            qEnvironmentVariable("CI") == u"true") {
            // Avery L7160: 181.4 x 108 pt cells, 3 x 7 from 21.2, 43.9 pt at 187.2, 108 pt.
            const double pt = 25.4 / 72;
            QList<QRectF> avery;
            for (int place = 0; place < 21; ++place) {
                const int row = place / 3;
                avery << QRectF((21.2 + (place % 3) * 187.2) * pt, (43.9 + row * 108) * pt,
                                181.4 * pt, 108 * pt);
            }
            QTest::newRow("the installed catalogue")
                << QStringList{"--template", "avery:L7160"} << QByteArray() << 21 << avery << 5 * pt
                << true << QPointF();
        }
    }
    void stockLabelsSitInTheirCells() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, file);
        QFETCH(int, rows);
        QFETCH(QList<QRectF>, cells);
        QFETCH(double, margin);
        QFETCH(bool, mayTurn);
        QFETCH(QPointF, offset);
        if (!file.isEmpty()) {
            writeFile(dir_.filePath(options[1]), file);
        }
        writeFile(dir_.filePath("labels.csv"), csvRows(rows));
        const Run run = velmoraLabel(
            QStringList{"--batch", "labels.csv", "-o", "stock.pdf"} + options, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString pdf = dir_.filePath("stock.pdf");
        QCOMPARE(pageCount(pdf), 1);
        constexpr int dpi = 600;
        constexpr double perMm = dpi / 25.4;
        constexpr double tolerance = 0.1;
        const QList<qsizetype> checked =
            cells.size() <= 6 ? QList<qsizetype>{} : QList<qsizetype>{0, cells.size() - 1};
        for (qsizetype place = 0; place < cells.size(); ++place) {
            if (!checked.isEmpty() && !checked.contains(place)) {
                continue;
            }
            const Fitted expected = fittedIn(cells[place].translated(offset), margin, mayTurn);
            const QRectF area = expected.box.adjusted(-1, -1, 1, 1);
            const QImage image = rendered(pdf, 1, dpi, area);
            const QPointF origin(std::lround(area.x() * perMm) / perMm,
                                 std::lround(area.y() * perMm) / perMm);
            const std::optional<QRectF> found = barExtent(image, origin, perMm, barColours[0]);
            QVERIFY2(found, qPrintable(QStringLiteral("no label in place %1").arg(place)));
            const QString report =
                QStringLiteral("place %1: expected %2,%3 %4x%5, found %6,%7 %8x%9")
                    .arg(place)
                    .arg(expected.box.x())
                    .arg(expected.box.y())
                    .arg(expected.box.width())
                    .arg(expected.box.height())
                    .arg(found->x())
                    .arg(found->y())
                    .arg(found->width())
                    .arg(found->height());
            QVERIFY2(std::abs(found->left() - expected.box.left()) <= tolerance &&
                         std::abs(found->top() - expected.box.top()) <= tolerance &&
                         std::abs(found->right() - expected.box.right()) <= tolerance &&
                         std::abs(found->bottom() - expected.box.bottom()) <= tolerance,
                     qPrintable(report));
        }
        // Turned or not, the texts read back in order; poppler's raw order puts each word of
        // turned text on a line of its own, so only the spaces between words are let go.
        // Poppler 22.12 does so for any text turned a quarter, however it is written: its raw
        // order keeps two words on one line only when the second begins right of the first on
        // the page, and only marked content (/ActualText), which QPdfWriter cannot write, is
        // read as one word across a space. Its reading order keeps each line whole.
        QCOMPARE(labelsInOrder(pageText(pdf, 1).simplified(), 1), rows);
        const QString reading = readingText(pdf, 1);
        for (int row = 1; row <= rows; ++row) {
            QStringList lines = rowTexts(row).mid(1);
            lines << QStringLiteral("LINE ONE OF ROW %1").arg(row);
            for (const QString& line : lines) {
                const QRegularExpression whole(QStringLiteral("(?<!\\S)") +
                                               QRegularExpression::escape(line) +
                                               QStringLiteral("(?!\\S)"));
                QVERIFY2(whole.match(reading).hasMatch(), qPrintable(line + u'\n' + reading));
            }
        }
    }

    // --first fills a partly used first sheet from that place on, --copies repeats each row in
    // place order, a failed row leaves as many places empty, and the summary names the next
    // free place of the last sheet.
    void firstPlaceCopiesAndTheNextPlace() {
        writeFile(dir_.filePath("tall.xml"), tallStock); // 6 places a sheet
        writeFile(dir_.filePath("rows.csv"),
                  "background,number,line1\n0,1,FIRST\n9,2,BROKEN\n0,3,THIRD\n");
        const Run run = velmoraLabel({"--batch", "rows.csv", "--template", "./tall.xml", "--first",
                                      "2", "--copies", "2", "-o", "copies.pdf"},
                                     dir_.path());
        QCOMPARE(run.exitCode, 1); // a row failed
        // Places 2-3 FIRST, 4-5 empty, 6 and the next sheet's 1 THIRD: next is place 2.
        QVERIFY2(run.err.contains("4 labels on 2 pages") && run.err.contains("next: --first 2") &&
                     run.err.contains("rows.csv:3:"),
                 qPrintable(run.err));
        const QString pdf = dir_.filePath("copies.pdf");
        QCOMPARE(pageText(pdf, 1).count("FIRST"), 2);
        QCOMPARE(pageText(pdf, 1).count("THIRD"), 1);
        QCOMPARE(pageText(pdf, 2).count("THIRD"), 1);
        // Place 1 of the first sheet and places 4-5 stay empty: no ink in their cells.
        const auto empty = [&](int place) {
            const int row = (place - 1) / 3;
            const QRectF cell(10 + (place - 1) % 3 * 30, 20 + row * 100, 25, 90);
            const QImage image = rendered(pdf, 1, 96, cell.adjusted(1, 1, -1, -1));
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qGray(image.pixel(x, y)) < 250) {
                        return false;
                    }
                }
            }
            return true;
        };
        for (const int place : {1, 4, 5}) {
            QVERIFY2(empty(place), qPrintable(QString::number(place)));
        }
        QVERIFY(!empty(2) && !empty(6));

        // A full sheet leaves the next run a fresh one.
        writeFile(dir_.filePath("three.csv"), csvRows(3));
        const Run full = velmoraLabel(
            {"--batch", "three.csv", "--template", "./tall.xml", "--copies", "2", "-o", "f.pdf"},
            dir_.path());
        QVERIFY2(full.err.contains("6 labels on 1 page") && full.err.contains("next: --first 1"),
                 qPrintable(full.err));
    }

    // --outline draws each cell's edge, thin, where nothing else is drawn; without it the
    // paper stays white there.
    void outlinesDrawTheCells() {
        writeFile(dir_.filePath("wide.template"), wideStock);
        for (const bool outline : {false, true}) {
            QStringList options{"--template", "wide.template", "-o", "outline.pdf", "--force"};
            if (outline) {
                options << "--outline";
            }
            const Run run = velmoraLabel(options, dir_.path());
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            // Across the first cell's top edge at 30 mm, left of the label.
            const QImage image =
                rendered(dir_.filePath("outline.pdf"), 1, 600, QRectF(21, 29, 0.5, 2));
            int darkest = 255;
            int darkRows = 0;
            for (int y = 0; y < image.height(); ++y) {
                const int gray = qGray(image.pixel(image.width() / 2, y));
                darkest = std::min(darkest, gray);
                darkRows += gray < 128 ? 1 : 0;
            }
            QCOMPARE(darkest < 128, outline);
            QVERIFY2(darkRows <= 4, qPrintable(QString::number(darkRows))); // about 0.1 mm
        }
    }

    // Margins of their own on each side, TOP,RIGHT,BOTTOM,LEFT: the grid starts at the top and
    // left margins and fits within the right and bottom ones.
    void marginsPerSide() {
        writeFile(dir_.filePath("labels.csv"), csvRows(40));
        const Run run = velmoraLabel(
            {"--batch", "labels.csv", "--sheet", "A4", "--margin", "8,13,40,30", "-o", "sides.pdf"},
            dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // (210 - 30 - 13 + 2) / 77.14 = 2 columns, (297 - 8 - 40 + 2) / 17.35 = 14 rows.
        QVERIFY2(run.err.contains("40 labels on 2 pages"), qPrintable(run.err));
        constexpr double perMm = 600 / 25.4;
        const QRectF first(30, 8, labelWidth, labelHeight);
        const QRectF area = first.adjusted(-1, -1, 1, 1);
        const QImage image = rendered(dir_.filePath("sides.pdf"), 1, 600, area);
        const QPointF origin(std::lround(area.x() * perMm) / perMm,
                             std::lround(area.y() * perMm) / perMm);
        const std::optional<QRectF> found = barExtent(image, origin, perMm, barColours[0]);
        QVERIFY(found);
        QVERIFY(std::abs(found->left() - 30) <= 0.1 && std::abs(found->top() - 8) <= 0.1);
    }

    // A sheet run killed half-way leaves the old PDF of that name as it was and nothing else;
    // one whose standard output fills up stops, says so and exits 1, the stream cut short.
    void killedOrCutShortLeavesNoPartialPdf() {
        const QByteArray old = "an older PDF";
        writeFile(dir_.filePath("sheets.pdf"), old);
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral(VELMORA_LABEL_PROGRAM),
                      {"--batch", "-", "--sheet", "A4", "--force", "-o", "sheets.pdf"});
        QVERIFY(process.waitForStarted());
        process.write(csvRows(2000));
        QTest::qWait(500); // rows being laid out, the CSV not yet ended
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        QVERIFY(process.waitForFinished(60'000));
        QCOMPARE(dir_.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"sheets.pdf"});
        QCOMPARE(contents(dir_.filePath("sheets.pdf")), old);

        writeFile(dir_.filePath("labels.csv"), csvRows(2000));
        QProcess full;
        full.setWorkingDirectory(dir_.path());
        full.setStandardOutputFile(QStringLiteral("/dev/full"));
        full.start(QStringLiteral(VELMORA_LABEL_PROGRAM),
                   {"--batch", "labels.csv", "--sheet", "A4", "-o", "-"});
        QVERIFY(full.waitForFinished(120'000));
        QCOMPARE(full.exitCode(), 1);
        const QString said = QString::fromUtf8(full.readAllStandardError());
        QVERIFY2(said.contains("could not write to standard output"), qPrintable(said));
    }

    // A sheet whose output can no longer be written ends at once, says so and exits 1, though
    // its rows come down a pipe that stays open and silent: nothing waits for rows that would
    // go nowhere. The rows come a page at a time until the first write has failed, then no
    // more; the bound is a hang check, far above a normal run's time.
    void aDeadOutputEndsTheRunWhileItsInputWaits_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("said");
        QTest::newRow("standard output full") << "-"
                                              << "could not write to standard output";
        QTest::newRow("disk full") << "out/sheets.pdf"
                                   << "could not save";
    }
    void aDeadOutputEndsTheRunWhileItsInputWaits() {
        QFETCH(QString, output);
        QFETCH(QString, said);
        QVERIFY(dir_.mkpath("out"));
        const QString failed = dir_.filePath("write failed");
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        if (output == "-") {
            // A file the disk refuses, as /dev/full would: the shim says when it first did.
            process.setStandardOutputFile(dir_.filePath("out/standard output"));
        }
        process.start("env", {QStringLiteral("LD_PRELOAD=") + VELMORA_FAILING_CALLS,
                              "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0",
                              "VELMORA_SHIM_FOLDER=" + dir_.filePath("out"),
                              QString("VELMORA_SHIM_WRITE_ERROR=%1").arg(ENOSPC),
                              "VELMORA_SHIM_FAILED_MARK=" + failed, VELMORA_LABEL_PROGRAM,
                              "--batch", "-", "--sheet", "A4", "-o", output});
        QVERIFY(process.waitForStarted());
        const QList<QByteArray> rows = csvRows(3200).split('\n');
        process.write(rows.front() + '\n');
        constexpr int page = 32;
        for (qsizetype row = 1; row + page < rows.size() && !QFile::exists(failed); row += page) {
            process.write(rows.mid(row, page).join('\n') + '\n');
            process.waitForBytesWritten(1000);
            QTest::qWait(100);
        }
        QVERIFY2(QFile::exists(failed), "the output never failed");
        const bool ended =
            process.state() == QProcess::NotRunning || process.waitForFinished(10'000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(ended, "the run waited for its input after its output had failed");
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(said), qPrintable(err));
        QCOMPARE(QDir(dir_.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                 output == "-" ? QStringList{"standard output"} : QStringList{});
    }

    // The page drawn at 96 dpi, where a label 1 inch from the corner lies on whole pixels; with
    // --corners the field beside the bar's ends is printed, as the editor's label has it.
    void pageAt96DpiShowsTheEditorsLabel_data() {
        QTest::addColumn<int>("background");
        QTest::addColumn<label::LabelTexts>("texts");
        QTest::newRow("defaults") << 0 << label::defaultTexts();
        QTest::newRow("no texts") << 1 << label::LabelTexts{"", "", "", ""};
        for (int background = 2; background < label::backgroundCount; ++background) {
            QTest::addRow("background %d", background)
                << background << label::LabelTexts{"42", "SHORT", "ANOTHER LINE", "END"};
        }
    }
    void pageAt96DpiShowsTheEditorsLabel() {
        QFETCH(int, background);
        QFETCH(label::LabelTexts, texts);
        const Run run =
            velmoraLabel({"--sheet", "A4", "--margin", "25.4", "--corners", "-o", "one.pdf",
                          "--background", QString::number(background), "--number", texts[0],
                          "--line1", texts[1], "--line2", texts[2], "--line3", texts[3]},
                         dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QImage page =
            rendered(dir_.filePath("one.pdf"), 1, 96, QRectF(25.4, 25.4, labelWidth, labelHeight));
        const QImage editor = editorsLabel(background, texts);
        // The PDF reader rasterises glyphs on its own, so glyph edges may lie a pixel apart and
        // its blends round differently (up to 8 levels of 255 are allowed, far less than any
        // two colours of the label differ by). Off those edges, bar, field, stripes, speck and
        // the glyphs' solid strokes agree; over the whole label the mean difference stays small.
        const velmora_test::EdgeComparison comparison =
            velmora_test::compareOutsideEdges(page, editor, 8, true);
        const double mean = meanDifference(page, editor);
        qInfo("%s; mean difference %.2f levels", qPrintable(comparison.describe(page, editor)),
              mean);
        QVERIFY2(!comparison.firstFault, qPrintable(comparison.describe(page, editor)));
        QVERIFY(mean < 12.0); // measured: 7.9 with the default texts, 0.1 with none
        // The number left of the stripes, the three lines right of them: there is as much ink
        // as in the editor's label, and it sits where the editor's does, within a third of a
        // pixel across. Down, the editor's glyphs stand on whole pixel rows while the PDF keeps
        // each line's exact place, so the lines' ink may lie up to 0.8 pixel apart (measured:
        // 0.6 with the default texts).
        for (const QRect& part : {QRect(0, 0, 52, 58), QRect(63, 0, 284 - 63, 58)}) {
            const Ink expected = inkIn(editor, part);
            const Ink found = inkIn(page, part);
            qInfo("ink %.0f, found %.0f; centre off by %.2f, %.2f px", expected.amount,
                  found.amount, found.centre.x() - expected.centre.x(),
                  found.centre.y() - expected.centre.y());
            QVERIFY(std::abs(found.amount - expected.amount) <= 0.1 * expected.amount);
            if (expected.amount > 0) {
                QVERIFY(std::abs(found.centre.x() - expected.centre.x()) < 0.34);
                QVERIFY(std::abs(found.centre.y() - expected.centre.y()) < 0.8);
            }
        }
    }

    // A row that cannot be drawn keeps its place, empty, so the labels after it stay in the
    // places their rows give them; the rest is written and the run says what failed.
    void failedRowLeavesItsPlaceEmpty() {
        writeFile(dir_.filePath("labels.csv"),
                  "background,number,line1,line2,line3\n"
                  "0,1,LINE ONE OF ROW 1,SECOND LINE 1,THIRD LINE 1\n"
                  "0,2,LINE ONE OF ROW 2,SECOND LINE 2,THIRD LINE 2\n"
                  "9,3,LINE ONE OF ROW 3,SECOND LINE 3,THIRD LINE 3\n"
                  "0,4444,LINE ONE OF ROW 4,SECOND LINE 4,THIRD LINE 4\n"
                  "0,5,LINE ONE OF ROW 5,SECOND LINE 5,THIRD LINE 5\n"
                  "0,6,LINE ONE OF ROW 6\n");
        const Run run = velmoraLabel({"--batch", "labels.csv", "--sheet", "A4", "-o", "sheets.pdf"},
                                     dir_.path());
        QCOMPARE(run.exitCode, 1);
        for (const int line : {4, 5, 7}) {
            QVERIFY2(run.err.contains(QStringLiteral("labels.csv:%1: ").arg(line)),
                     qPrintable(run.err));
        }
        QVERIFY2(run.err.contains("3 labels on 1 page;"), qPrintable(run.err));
        const QString pdf = dir_.filePath("sheets.pdf");
        const QString text = pageText(pdf, 1);
        QCOMPARE(labelsInOrder(text, 1), 2);
        QCOMPARE(labelsInOrder(text, 5), 1);
        QVERIFY(!text.contains("ROW 3") && !text.contains("ROW 4") && !text.contains("ROW 6"));
        // Cells 2 and 3 (row 2 of the grid) stay white; cell 4 (row 3, left) holds row 5.
        const auto cellHasBar = [&](int cell) {
            const int column = cell % 2;
            const int row = cell / 2;
            const QRectF place(10 + column * (labelWidth + 2), 10 + row * (labelHeight + 2),
                               labelWidth, labelHeight);
            const QImage image = rendered(pdf, 1, 96, place);
            return isBar(image.pixel(image.width() / 2, image.height() / 2), barColours[0]);
        };
        QVERIFY(cellHasBar(0));
        QVERIFY(cellHasBar(1));
        QVERIFY(!cellHasBar(2));
        QVERIFY(!cellHasBar(3));
        QVERIFY(cellHasBar(4));
        QVERIFY(!cellHasBar(5));
    }

    // An output named .pdf needs no --sheet: it is an A4 sheet with the default layout. The rows
    // may come from standard input.
    void pdfOutputIsAnA4Sheet() {
        writeFile(dir_.filePath("labels.csv"), csvRows(33));
        const Run run = velmoraLabel({"--batch", "labels.csv", "-o", "labels.PDF"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString pdf = dir_.filePath("labels.PDF");
        QCOMPARE(pageCount(pdf), 2);
        QCOMPARE(labelsInOrder(pageText(pdf, 1), 1), 32);
        const Run info = runTool("pdfinfo", {pdf}, dir_.path());
        QVERIFY2(QString::fromUtf8(info.out).contains("(A4)"), info.out.constData());

        const Run piped =
            velmoraLabel({"--batch", "-", "-o", "piped.pdf"}, dir_.path(), csvRows(33));
        QVERIFY2(piped.exitCode == 0, qPrintable(piped.err));
        QCOMPARE(pageCount(dir_.filePath("piped.pdf")), 2);
        QCOMPARE(labelsInOrder(pageText(dir_.filePath("piped.pdf"), 1), 1), 32);
    }

    void pdfGoesToStandardOutput() {
        const Run run = velmoraLabel({"--sheet", "Legal", "-o", "-"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.startsWith("%PDF-"));
        QVERIFY(run.out.trimmed().endsWith("%%EOF"));
        QVERIFY2(run.err.contains("standard output: 1 label on 1 page"), qPrintable(run.err));
        writeFile(dir_.filePath("piped.pdf"), run.out);
        QCOMPARE(pageCount(dir_.filePath("piped.pdf")), 1);
        QCOMPARE(dir_.entryList(QDir::Files), QStringList{"piped.pdf"});
    }

    void usageErrorsSayWhatToChange_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QStringList a4{"--sheet", "A4", "-o", "out.pdf"};
        QTest::newRow("unknown sheet")
            << QStringList{"--sheet", "A3", "-o", "out.pdf"} << "unknown sheet \"A3\"";
        QTest::newRow("sheet without a size")
            << QStringList{"--sheet", "100x", "-o", "out.pdf"} << "unknown sheet";
        QTest::newRow("sheet too small")
            << QStringList{"--sheet", "80x30", "-o", "out.pdf"} << "has no room for one label";
        QTest::newRow("label wider than the sheet")
            << a4 + QStringList{"--scale-to", "300mm"} << "has no room for one label";
        QTest::newRow("negative margin") << a4 + QStringList{"--margin", "-1"} << "--margin takes";
        QTest::newRow("absurd margin") << a4 + QStringList{"--margin", "1e9"} << "--margin takes";
        QTest::newRow("margin filling the sheet")
            << a4 + QStringList{"--margin", "100"} << "has no room for one label";
        QTest::newRow("negative gap") << a4 + QStringList{"--gap", "2,-2"} << "--gap takes";
        QTest::newRow("gap that is no number")
            << a4 + QStringList{"--gap", "wide"} << "--gap takes";
        QTest::newRow("three gaps") << a4 + QStringList{"--gap", "1,2,3"} << "--gap takes one";
        QTest::newRow("zero width") << a4 + QStringList{"--scale-to", "0mm"} << "--scale-to takes";
        QTest::newRow("scale 0") << QStringList{"--scale", "0", "-o", "a.png"}
                                 << "--scale takes a whole number from 1 to 8";
        QTest::newRow("scale 99") << QStringList{"--scale", "99", "-o", "a.png"}
                                  << "--scale takes a whole number from 1 to 8";
        QTest::newRow("scale 1.5")
            << QStringList{"--scale", "1.5", "-o", "a.png"} << "--scale takes a whole number";
        QTest::newRow("scale on a sheet") << a4 + QStringList{"--scale", "2"} << "--scale-to";
        QTest::newRow("margin without a sheet")
            << QStringList{"--margin", "5", "-o", "a.png"} << "--margin goes with --sheet";
        QTest::newRow("bitmap format for a PDF")
            << QStringList{"--format", "png", "-o", "a.pdf"} << "--format does not go";
        QTest::newRow("sheet without output") << QStringList{"--sheet", "A4"} << "-o -";
        QTest::newRow("two margins")
            << a4 + QStringList{"--margin", "8,13"} << "four as TOP,RIGHT,BOTTOM,LEFT, not 2";
        QTest::newRow("three margins")
            << a4 + QStringList{"--margin", "8,13,9"} << "four as TOP,RIGHT,BOTTOM,LEFT, not 3";
        QTest::newRow("copies without a sheet")
            << QStringList{"--copies", "2", "-o", "a.png"} << "--copies goes with --sheet";
        QTest::newRow("no copies") << a4 + QStringList{"--copies", "0"} << "--copies takes";
        QTest::newRow("skip without a sheet")
            << QStringList{"--skip", "1", "-o", "a.png"} << "--skip goes with --sheet";
        QTest::newRow("collate without a sheet")
            << QStringList{"--batch", "x.csv", "--collate"} << "--collate goes with --sheet";
        QTest::newRow("mirror without a sheet")
            << QStringList{"--mirror", "-o", "a.bmp"} << "--mirror goes with --sheet";
        QTest::newRow("first past the sheet")
            << a4 + QStringList{"--first", "33"} << "--first 33 is past the sheet: it holds 32";
        QTest::newRow("first of 0")
            << a4 + QStringList{"--first", "0"} << "--first takes a whole number from 1 to 32,";
        QTest::newRow("round labels")
            << QStringList{"--template", "round.template", "-o", "out.pdf"}
            << "Test:Dots is a round label (Label-round)";
        QTest::newRow("unknown part")
            << QStringList{"--template", "NoSuchBrand:NoSuchPart", "-o", "out.pdf"}
            << "no template 'NoSuchBrand:NoSuchPart'";
        QTest::newRow("template and a grid")
            << QStringList{"--template", "round.template", "--gap", "2", "-o", "out.pdf"}
            << "--gap does not go with --template";
        QTest::newRow("template and a page")
            << QStringList{"--template", "round.template", "--sheet", "A5", "-o", "out.pdf"}
            << "--sheet does not go with --template";
        QTest::newRow("crop marks on stock")
            << QStringList{"--label-size", "60x20", "--labels", "3x10",
                           "--crop-marks", "-o",    "out.pdf"}
            << "--crop-marks does not go with --label-size";
        QTest::newRow("label size without a grid")
            << QStringList{"--label-size", "60x20", "-o", "out.pdf"} << "needs --labels";
        QTest::newRow("pitch without a label size")
            << a4 + QStringList{"--pitch", "66x38.1"} << "--pitch goes with --label-size";
        QTest::newRow("stock off the page")
            << QStringList{"--label-size", "60x20", "--labels", "4x10", "-o", "out.pdf"}
            << "do not fit on a page of 210 x 297 mm";
        QTest::newRow("offset of one value")
            << a4 + QStringList{"--offset", "2"} << "--offset takes X,Y";
        // Counts that no int holds, from lengths that each pass on their own.
        QTest::newRow("tiny labels on the largest sheet")
            << QStringList{"--sheet", "5080x5080",  "--margin", "0",  "--gap",
                           "0",       "--scale-to", "0.01",     "-o", "out.pdf"}
            << "make more than 10000 to a sheet";
        QTest::newRow("vanishing label")
            << a4 + QStringList{"--scale-to", "1e-9"} << "make more than 10000 to a sheet";
        QTest::newRow("smallest double label")
            << a4 + QStringList{"--scale-to", "4.9e-324"} << "has no room for one label";
        QTest::newRow("label text beside a batch")
            << QStringList{"--batch", "x.csv", "--number", "1"} + a4
            << "--number cannot go with --batch";
    }
    void usageErrorsSayWhatToChange() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        writeRoundTemplate();
        const Run run = velmoraLabel(arguments, dir_.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(dir_.entryList(QDir::Files), QStringList{"round.template"});
    }

    // The stock's refusals speak the user's language too, from the option, the catalogue and a
    // template file alike.
    void stockRefusalsInJapanese_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("a figure of the box")
            << QStringList{"--label-size", "63.5", "--labels", "3x7", "-o", "out.pdf"}
            << "--label-size にはラベルの幅と高さ";
        QTest::newRow("a shape of the catalogue")
            << QStringList{"--template", "round.template", "-o", "out.pdf"} << "円形のラベル";
        QTest::newRow("a line of a sheet file")
            << QStringList{"--template", "slip.sheet", "-o", "out.pdf"}
            << "slip.sheet:4: 知らない項目「pich」です。pitch のことですか？";
    }
    void stockRefusalsInJapanese() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        writeRoundTemplate();
        writeFile(dir_.filePath("slip.sheet"),
                  "page = A4\nlabel-size = 63.5x38.1\nlabels = 3x7\npich = 66x38.1\n");
        const Run run = runTool(
            QStringLiteral("env"),
            QStringList{"LC_ALL=ja_JP.UTF-8", VELMORA_LABEL_PROGRAM} + arguments, dir_.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void scaleOneIsTheEditorsFileAndLargerScalesGrow_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bitmap") << "label.bmp";
        QTest::newRow("png") << "label.png";
    }
    void scaleOneIsTheEditorsFileAndLargerScalesGrow() {
        QFETCH(QString, name);
        const label::LabelTexts texts{"77", "SCALED", "LINE TWO", "LINE THREE"};
        const QStringList textOptions{"--background", "2",       "--number", texts[0],  "--line1",
                                      texts[1],       "--line2", texts[2],   "--line3", texts[3]};
        Run run = velmoraLabel(textOptions + QStringList{"--scale", "1", "-o", "one-" + name},
                               dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = velmoraLabel(textOptions + QStringList{"-o", "plain-" + name}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(contents(dir_.filePath("one-" + name)), contents(dir_.filePath("plain-" + name)));
        if (name.endsWith(".bmp")) {
            platform::savePicture(editorsLabel(2, texts), dir_.filePath("editor.bmp"));
            QCOMPARE(contents(dir_.filePath("one-" + name)), contents(dir_.filePath("editor.bmp")));
        }
        run = velmoraLabel(textOptions + QStringList{"--scale", "3", "-o", "three-" + name},
                           dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QImage three(dir_.filePath("three-" + name));
        QCOMPARE(three.size(), QSize(3 * 284, 3 * 58));
        QCOMPARE(three.dotsPerMeterX(), 3 * 3780);
        // The stripes are three times as wide, on whole pixels.
        for (int x = 3 * 52; x < 3 * 57; ++x) {
            QCOMPARE(three.pixel(x, 3 * 30) & RGB_MASK, QRgb(0xF7F3F0));
        }
        QCOMPARE(three.pixel(3 * 57, 3 * 30) & RGB_MASK, QRgb(0x800780));

        // A batch takes the scale for every row.
        writeFile(dir_.filePath("rows.csv"),
                  "number,output\n1,a-" + name.toUtf8() + "\n2,b-" + name.toUtf8() + "\n");
        run = velmoraLabel({"--batch", "rows.csv", "--scale", "2"}, dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        for (const QString prefix : {"a-", "b-"}) {
            QCOMPARE(QImage(dir_.filePath(prefix + name)).size(), QSize(2 * 284, 2 * 58));
        }
    }
    // Mixed Japanese and Latin texts read back from the PDF whole and in order: a digit drawn
    // in another face than the characters around it stays where it is in the text.
    void mixedTextsReadBackWholeAndInOrder_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("digit inside japanese") << QStringList{"12", "第5甲板", "B2 搬入口", "END"};
        QTest::newRow("latin words between")
            << QStringList{"7", "日本語 MIXED テキスト 123", "ラベル A1 ラベル", "三 3 三"};
    }
    void mixedTextsReadBackWholeAndInOrder() {
        QFETCH(QStringList, texts);
        const Run run = velmoraLabel({"--sheet", "A5", "--number", texts[0], "--line1", texts[1],
                                      "--line2", texts[2], "--line3", texts[3], "-o", "mixed.pdf"},
                                     dir_.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString text = pageText(dir_.filePath("mixed.pdf"), 1);
        QVERIFY2(wholeAndInOrder(text, texts), qPrintable(text));
    }
};

QTEST_MAIN(SheetsTest)
#include "tst_sheets.moc"
