#pragma once

// What a print job's PDF holds, read back exactly: its pictures as stored (decoded by
// pdfimages) and where each is drawn (the transformation in force at its Do operator), so that
// a test compares pixels and points without rasterising the page.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>
#include <QTransform>

#include <vector>

namespace printed_pdf {

inline QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitCode() != 0) {
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput();
}

// Every picture of the document in page order, as pdfimages decodes it.
inline QList<QImage> images(const QString& pdf) {
    const QTemporaryDir work;
    run("pdfimages", {"-png", pdf, work.filePath("image")});
    QList<QImage> found;
    for (const QString& name :
         QDir(work.path()).entryList({"image-*.png"}, QDir::Files, QDir::Name)) {
        found.append(QImage(work.filePath(name)).convertToFormat(QImage::Format_RGB32));
    }
    return found;
}

// The content streams of the document in file order, decompressed where they are Flate.
inline QList<QByteArray> streams(const QByteArray& pdf) {
    QList<QByteArray> found;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = pdf.indexOf("stream", from);
        if (at < 0) {
            break;
        }
        qsizetype body = at + 6;
        if (pdf.mid(body, 1) == "\r") {
            ++body;
        }
        if (pdf.mid(body, 1) != "\n" || pdf.mid(at - 3, 3) == "end") {
            from = at + 6;
            continue;
        }
        ++body;
        const qsizetype end = pdf.indexOf("endstream", body);
        const QByteArray data = pdf.mid(body, end - body);
        const qsizetype open = pdf.lastIndexOf("<<", at);
        const QByteArray dictionary = pdf.mid(open, at - open);
        if (dictionary.contains("/FlateDecode")) {
            QByteArray sized(4, '\0'); // qUncompress wants the length first; 0 means unknown
            found.append(qUncompress(sized + data));
        } else {
            found.append(data);
        }
        from = end + 9;
    }
    return found;
}

// The top of the first page's box, where its user space has the page's top edge; `otherwise`
// when the file gives none.
inline double pageTop(const QByteArray& pdf, double otherwise) {
    const qsizetype at = pdf.indexOf("/MediaBox [");
    const qsizetype end = pdf.indexOf(']', at);
    if (at < 0 || end < 0) {
        return otherwise;
    }
    const QList<QByteArray> box = pdf.mid(at + 11, end - at - 11).simplified().split(' ');
    return box.size() == 4 ? box[3].toDouble() : otherwise;
}

// Where each picture is drawn, in points from the page's top-left corner, in page order: the
// unit square under the transformation in force at each Do, on a page whose box's top is
// `pageHeight` unless the file says otherwise.
inline std::vector<QRectF> placements(const QString& pdf, double pageHeight) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(pdf));
    }
    const QByteArray bytes = file.readAll();
    pageHeight = pageTop(bytes, pageHeight);
    std::vector<QRectF> found;
    for (const QByteArray& content : streams(bytes)) {
        if (!content.contains(" Do")) {
            continue;
        }
        QTransform ctm;
        QList<QTransform> saved;
        QList<double> operands;
        for (const QByteArray& token : content.simplified().split(' ')) {
            bool number = false;
            const double value = token.toDouble(&number);
            if (number) {
                operands.append(value);
                continue;
            }
            if (token == "q") {
                saved.append(ctm);
            } else if (token == "Q" && !saved.isEmpty()) {
                ctm = saved.takeLast();
            } else if (token == "cm" && operands.size() >= 6) {
                const auto m = operands.mid(operands.size() - 6);
                ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
            } else if (token == "Do") {
                const QRectF box = ctm.mapRect(QRectF(0, 0, 1, 1));
                found.push_back(
                    QRectF(box.x(), pageHeight - box.bottom(), box.width(), box.height()));
            }
            operands.clear();
        }
    }
    return found;
}

// The dark pixels' bounding box on the first page as a printer puts it on paper, in
// millimetres from the paper's top-left corner (rasterised at 300 dpi: allow about 0.3 mm).
inline QRectF inkMm(const QString& pdf) {
    constexpr int dpi = 300;
    const QTemporaryDir work;
    const QString prefix = work.filePath("page");
    run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", pdf, prefix});
    const QImage grey = QImage(prefix + ".pgm").convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) {
        qFatal("pdftoppm wrote no readable page for %s", qPrintable(pdf));
    }
    QRect ink;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < 128) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    const double mmPerPixel = 25.4 / dpi;
    return {ink.x() * mmPerPixel, ink.y() * mmPerPixel, ink.width() * mmPerPixel,
            ink.height() * mmPerPixel};
}

} // namespace printed_pdf
