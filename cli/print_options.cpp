#include "print_options.h"

#include <named_sheets.h>

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace cli {

namespace {

// The largest page a PDF reader is required to show, 200 inches.
constexpr double largestSheet = label::largestLength;
constexpr double largestSpace = 1000; // margin or gap

// A length in millimetres, written with or without "mm".
std::optional<double> millimetres(QString text) {
    text = text.trimmed();
    if (text.endsWith(u"mm", Qt::CaseInsensitive)) {
        text.chop(2);
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString mm(double value) {
    return QLocale::c().toString(value, 'f', 2);
}

std::variant<QSizeF, QString> sheetSize(const QString& text) {
    if (const std::optional<QSizeF> named = label::namedSheetSize(text)) {
        return *named;
    }
    const QString unknown =
        QCoreApplication::translate(
            "PrintOptions",
            "unknown sheet \"%1\": give one of %2, or the size in millimetres as WxH "
            "(for example 100x150)")
            .arg(text, label::namedSheetList());
    const QStringList sides = text.split(QRegularExpression(QStringLiteral("[xX×]")));
    if (sides.size() != 2) {
        return unknown;
    }
    const std::optional<double> width = millimetres(sides[0]);
    const std::optional<double> height = millimetres(sides[1]);
    if (!width || !height) {
        return unknown;
    }
    if (*width <= 0 || *height <= 0 || *width > largestSheet || *height > largestSheet) {
        return QCoreApplication::translate(
                   "PrintOptions", "sheet %1: each side must be more than 0 and at most %2 mm")
            .arg(text)
            .arg(largestSheet);
    }
    return QSizeF(*width, *height);
}

// A roll of single labels: each page one label and its margin.
bool isLabelPage(const QString& sheet) {
    return sheet.compare(u"label", Qt::CaseInsensitive) == 0;
}

// Rounded up to a hundredth of a millimetre, the step of a custom paper size, so that the page
// and the paper the print server is asked for are one size and the label fits it.
QSizeF labelPage(const label::SheetGeometry& geometry) {
    const double width = geometry.labelWidth;
    const double height = width * label::naturalHeightMm / label::naturalWidthMm;
    const auto up = [&](double side) {
        return std::ceil((side + 2 * geometry.margin) * 100) / 100;
    };
    return {up(width), up(height)};
}

std::variant<double, QString> space(const QString& option, const QString& text) {
    const std::optional<double> value = millimetres(text);
    if (!value || *value < 0 || *value > largestSpace) {
        return QCoreApplication::translate(
                   "PrintOptions", "--%1 takes a length in millimetres from 0 to %2, not \"%3\"")
            .arg(option)
            .arg(largestSpace)
            .arg(text);
    }
    return *value;
}

} // namespace

PrintOptions::PrintOptions()
    : sheet(QStringLiteral("sheet"),
            QCoreApplication::translate(
                "PrintOptions",
                "Lay the labels out on sheets of SHEET (A4, A5, Letter, Legal, or WxH in "
                "millimetres) and write one PDF, -o - for the standard output; an output "
                "named .pdf is laid out on A4 without it. SHEET label makes pages of one label "
                "each (plus --margin, default 0), for a roll of single labels. A CSV needs no "
                "output column; a row that cannot be drawn leaves its place empty."),
            QStringLiteral("SHEET")),
      landscape(QStringLiteral("landscape"),
                QCoreApplication::translate("PrintOptions", "Turn the sheet to landscape.")),
      margin(QStringLiteral("margin"),
             QCoreApplication::translate("PrintOptions",
                                         "Empty border of the sheet in millimetres (default 10)."),
             QStringLiteral("MM")),
      gap(QStringLiteral("gap"),
          QCoreApplication::translate(
              "PrintOptions",
              "Space between labels in millimetres, across and down (default 2,2)."),
          QStringLiteral("X[,Y]")),
      cropMarks(QStringLiteral("crop-marks"),
                QCoreApplication::translate("PrintOptions",
                                            "Draw thin cutting marks beyond each label's "
                                            "corners.")),
      scaleTo(QStringLiteral("scale-to"),
              QCoreApplication::translate(
                  "PrintOptions",
                  "Print every label this wide, in millimetres, at its own aspect (default "
                  "75.14, its natural size)."),
              QStringLiteral("WIDTHmm")),
      scale(QStringLiteral("scale"),
            QCoreApplication::translate(
                "PrintOptions",
                "Draw bitmaps N times as large, 1 to 8; the texts are drawn at N times their "
                "size (default 1, the editor's pixels)."),
            QStringLiteral("N")) {}

QList<QCommandLineOption> PrintOptions::all() const {
    return {sheet, landscape, margin, gap, cropMarks, scaleTo, scale};
}

std::variant<label::SheetRequest, QString> sheetRequest(const QCommandLineParser& parser,
                                                        const PrintOptions& options) {
    label::SheetRequest request;
    label::SheetGeometry geometry;
    const QString sheetName =
        parser.isSet(options.sheet) ? parser.value(options.sheet) : QStringLiteral("A4");
    const bool labelPages = isLabelPage(sheetName);
    if (labelPages) {
        for (const QCommandLineOption& option : {options.landscape, options.gap}) {
            if (parser.isSet(option)) {
                return QCoreApplication::translate("PrintOptions",
                                                   "--%1 does not go with --sheet label")
                    .arg(option.names().constFirst());
            }
        }
        geometry.margin = 0;
        geometry.gap = QSizeF(0, 0);
    } else {
        const std::variant<QSizeF, QString> size = sheetSize(sheetName);
        if (const auto* problem = std::get_if<QString>(&size)) {
            return *problem;
        }
        geometry.sheet = std::get<QSizeF>(size);
        if (parser.isSet(options.landscape)) {
            geometry.sheet.transpose();
        }
    }
    if (parser.isSet(options.margin)) {
        const auto margin = space(QStringLiteral("margin"), parser.value(options.margin));
        if (const auto* problem = std::get_if<QString>(&margin)) {
            return *problem;
        }
        geometry.margin = std::get<double>(margin);
    }
    if (parser.isSet(options.gap)) {
        const QStringList parts = parser.value(options.gap).split(u',');
        if (parts.size() > 2) {
            return QCoreApplication::translate("PrintOptions",
                                               "--gap takes one length, or two as X,Y, not \"%1\"")
                .arg(parser.value(options.gap));
        }
        const auto across = space(QStringLiteral("gap"), parts.front());
        const auto down = space(QStringLiteral("gap"), parts.back());
        for (const auto* gap : {&across, &down}) {
            if (const auto* problem = std::get_if<QString>(gap)) {
                return *problem;
            }
        }
        geometry.gap = QSizeF(std::get<double>(across), std::get<double>(down));
    }
    if (parser.isSet(options.scaleTo)) {
        const std::optional<double> width = millimetres(parser.value(options.scaleTo));
        if (!width || *width <= 0 || *width > largestSheet) {
            return QCoreApplication::translate(
                       "PrintOptions",
                       "--scale-to takes a label width in millimetres, more than 0 and at "
                       "most %1, not \"%2\"")
                .arg(largestSheet)
                .arg(parser.value(options.scaleTo));
        }
        geometry.labelWidth = *width;
    }
    request.cropMarks = parser.isSet(options.cropMarks);
    if (labelPages) {
        geometry.sheet = labelPage(geometry);
    }

    const label::SheetGrid grid = label::marginGrid(geometry);
    if (grid.cells() == 0) {
        return QCoreApplication::translate(
                   "PrintOptions",
                   "a sheet of %1 x %2 mm has no room for one label of %3 x %4 mm inside "
                   "margins of %5 mm; use a larger sheet, a smaller --margin or --scale-to")
            .arg(mm(geometry.sheet.width()), mm(geometry.sheet.height()), mm(grid.cell.width()),
                 mm(grid.cell.height()), mm(geometry.margin));
    }
    if (grid.cells() > label::mostCellsPerPage) {
        return QCoreApplication::translate(
                   "PrintOptions",
                   "labels of %1 x %2 mm make more than %3 to a sheet; use a larger --scale-to")
            .arg(mm(grid.cell.width()), mm(grid.cell.height()))
            .arg(label::mostCellsPerPage);
    }
    request.page = geometry.sheet;
    request.layouts = {grid};
    if (const std::optional<QString> problem = label::requestProblem(request)) {
        return *problem;
    }
    return request;
}

std::variant<int, QString> bitmapScale(const QCommandLineParser& parser,
                                       const PrintOptions& options) {
    if (!parser.isSet(options.scale)) {
        return 1;
    }
    bool ok = false;
    const int scale = parser.value(options.scale).trimmed().toInt(&ok);
    if (!ok || scale < 1 || scale > maxScale) {
        return QCoreApplication::translate("PrintOptions",
                                           "--scale takes a whole number from 1 to %1, not \"%2\"")
            .arg(maxScale)
            .arg(parser.value(options.scale));
    }
    return scale;
}

} // namespace cli
