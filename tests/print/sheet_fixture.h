#pragma once

// What the suites of the editor's sheet documents share: an L7160-like stock written as the
// catalogue writes it, its cells worked out from the figures alone, and the words and pixels
// of a PDF as poppler reads them.

#include "label/printer/sheet_document.h"
#include "label/sheet/stock_sheets.h"
#include "label/stock/template_file.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace sheet_fixture {

constexpr double mmPerPoint = 25.4 / 72;

// Avery L7160's figures, as the catalogue gives them in points: 3 x 7 labels of 63.5 x 38.1 mm.
inline const char* const stockXml =
    "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
    "  <Template brand=\"Test\" part=\"L7160\" size=\"Other\" width=\"210mm\" height=\"297mm\" "
    "description=\"Address labels\">\n"
    "    <Label-rectangle id=\"0\" width=\"181.4\" height=\"108.0\" round=\"5\">\n"
    "      <Markup-margin size=\"5\"/>\n"
    "      <Layout nx=\"3\" ny=\"7\" x0=\"21.2\" y0=\"43.9\" dx=\"187.2\" dy=\"108.0\"/>\n"
    "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n";

// The stock's cell at a place (from 1, across then down), from the figures alone.
inline QRectF cellMm(int place) {
    const int column = (place - 1) % 3;
    const int row = (place - 1) / 3;
    return {(21.2 + column * 187.2) * mmPerPoint, (43.9 + row * 108.0) * mmPerPoint,
            181.4 * mmPerPoint, 108.0 * mmPerPoint};
}

inline QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput();
}

// The stock file in `dir`, for the renderer's --template, and the editor's request of it.
inline QString writeStock(const QTemporaryDir& dir) {
    QString path = dir.filePath("l7160.template");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(stockXml) < 0) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

inline label::SheetRequest stockRequest(const QString& path) {
    const label::stock::TemplateFile read = label::stock::readTemplateFile(path);
    if (!read.fault.isEmpty() || read.entries.size() != 1 || !read.entries[0].fault.isEmpty()) {
        qFatal("cannot read the stock %s", qPrintable(path));
    }
    return label::sheetOfStock(read.entries[0].stock);
}

inline label::DrawnLabel drawn(int background, const QString& number, const QString& line1) {
    return {background, {number, line1, QStringLiteral("second line"), QString()}};
}

// A word poppler finds on a page and its box in millimetres from the page's top-left corner.
struct Word {
    QString text;
    QRectF box;
};

inline QList<Word> words(const QString& pdf, int page) {
    const QString number = QString::number(page);
    const QString html =
        QString::fromUtf8(run("pdftotext", {"-bbox", "-f", number, "-l", number, pdf, "-"}));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        found.append({m.captured(5), QRectF(from * mmPerPoint, to * mmPerPoint)});
    }
    return found;
}

// The boxes of one word on a page, in reading order: by rows down the page (tops within a
// millimetre), left to right along each.
inline QList<QRectF> boxesOf(const QString& pdf, int page, const QString& text) {
    QList<QRectF> boxes;
    for (const Word& each : words(pdf, page)) {
        if (each.text == text) {
            boxes.append(each.box);
        }
    }
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) {
        if (std::abs(a.top() - b.top()) > 1) {
            return a.top() < b.top();
        }
        return a.left() < b.left();
    });
    return boxes;
}

inline int pages(const QString& pdf) {
    return QRegularExpression(R"(^Pages:\s+(\d+))", QRegularExpression::MultilineOption)
        .match(QString::fromUtf8(run("pdfinfo", {pdf})))
        .captured(1)
        .toInt();
}

// The first page's size as pdfinfo gives it, "W x H" in points.
inline QString pageSize(const QString& pdf) {
    return QRegularExpression(R"(^Page size:\s+(.*) pts)", QRegularExpression::MultilineOption)
        .match(QString::fromUtf8(run("pdfinfo", {pdf})))
        .captured(1);
}

// One page drawn by poppler in grey at 100 dpi.
inline QImage raster(const QString& pdf, int page) {
    const QTemporaryDir scratch;
    const QString root = scratch.filePath("page");
    const QString number = QString::number(page);
    run("pdftoppm",
        {"-r", "100", "-gray", "-f", number, "-l", number, "-png", "-singlefile", pdf, root});
    return QImage(root + ".png");
}

} // namespace sheet_fixture
