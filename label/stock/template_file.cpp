/*
 * Reads the XML of template files into TemplateFile entries, and the paper sizes into a hash, with
 * one forward pass of QXmlStreamReader. readTemplateText() hands each Template element to
 * readTemplate(), which hands a rectangular label to readRectangle(). Each function must leave the
 * reader at the end of the element it was given, or its caller would lose its place. Faults are
 * collected, not thrown: Attributes keeps the first one of an element, and it is passed up from
 * child to label to entry, so that one bad template does not spoil its neighbours. Equivalents and
 * page names are left for the catalogue to resolve.
 */
#include "label/stock/template_file.h"

#include "label/stock/file_bytes.h"
#include "label/stock/quoted.h"
#include "label/stock/stock_length.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <optional>

namespace label::stock {

namespace {

// Called qualified, so that the translation tools file each text under the context it is
// looked up in.
struct TemplateFileTexts {
    Q_DECLARE_TR_FUNCTIONS(TemplateFile)
};

// Gives 'path:line' for where the reader stands now, so it has to be called before the reader
// moves on.
QString place(const QString& path, const QXmlStreamReader& xml) {
    return QStringLiteral("%1:%2").arg(path).arg(xml.lineNumber());
}

// Reads the attributes of one element, remembering the first one that is missing or wrong.
class Attributes {
public:
    // The reader must be on the element's start tag, since the attributes are taken from there.
    explicit Attributes(const QXmlStreamReader& xml) : attributes_(xml.attributes()) {}

    // A missing attribute and an empty one both give an empty text, and neither is a fault here;
    // the caller decides whether it matters.
    QString text(const char* name) const {
        return attributes_.value(QLatin1String(name)).toString();
    }

    // The fallback stands in for a missing or empty value only; a malformed one is a fault even
    // where a fallback is given. The 0 returned after a fault just lets reading go on, so callers
    // must look at fault() before they trust the number.
    double length(const char* name, std::optional<double> fallback = std::nullopt) {
        const QStringView value = attributes_.value(QLatin1String(name));
        if (value.isEmpty() && fallback) {
            return *fallback;
        }
        const std::optional<double> mm = lengthInMm(value);
        if (!mm) {
            fail(value.isEmpty() ? TemplateFileTexts::tr("%1 is missing").arg(QLatin1String(name))
                                 : TemplateFileTexts::tr(
                                       "%1=\"%2\" is not a length (a number with pt, in, mm, cm or "
                                       "pc, or a bare number of points)")
                                       .arg(QLatin1String(name), quoted(value)));
            return 0;
        }
        return *mm;
    }

    // Zero, negative numbers, text, a missing attribute and a number too large for an int are all
    // faults. The 1 returned then keeps the layout at a valid count.
    int count(const char* name) {
        const QStringView value = attributes_.value(QLatin1String(name));
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < 1) {
            fail(TemplateFileTexts::tr("%1=\"%2\" is not a count of 1 or more")
                     .arg(QLatin1String(name), quoted(value)));
            return 1;
        }
        return number;
    }

    // Later faults are often results of the first: a missing width also leaves the label without a
    // width. So the first one stays.
    void fail(const QString& why) {
        if (fault_.isEmpty()) {
            fault_ = why;
        }
    }
    const QString& fault() const { return fault_; }

private:
    QXmlStreamAttributes attributes_;
    QString fault_;
};

// Needs the brand, the part and entry.where filled in already, as the warning about the corners
// uses them. On return the reader is at the end tag of the label.
void readRectangle(QXmlStreamReader& xml, TemplateEntry& entry, Attributes& outer) {
    Attributes attributes(xml);
    StockTemplate& stock = entry.stock;
    stock.cell = QSizeF(attributes.length("width"), attributes.length("height"));
    // Only an outline drawn for a test print follows the corners: a malformed radius costs
    // their roundness, not the template.
    Attributes corners(xml);
    stock.round = corners.length("round", 0.0);
    if (!corners.fault().isEmpty()) {
        stock.round = 0;
        stock.warnings << TemplateFileTexts::tr(
                              "the template %1 (%2): %3; its corners are taken as square")
                              .arg(stock.name(), entry.where, corners.fault());
    }
    // Ends at the label's own end tag. Children of other names are skipped without a fault.
    while (xml.readNextStartElement()) {
        Attributes child(xml);
        if (xml.name() == QLatin1String("Markup-margin")) {
            stock.markupMargin = child.length("size");
        } else if (xml.name() == QLatin1String("Layout")) {
            StockLayout layout;
            layout.columns = child.count("nx");
            layout.rows = child.count("ny");
            layout.firstCell = QPointF(child.length("x0", 0.0), child.length("y0", 0.0));
            // A single column or row needs no pitch, so a missing one is 0. With more than one,
            // cellProblem() later refuses that 0 as an overlap.
            layout.across = child.length("dx", 0.0);
            layout.down = child.length("dy", 0.0);
            stock.layouts.append(layout);
        }
        if (!child.fault().isEmpty()) {
            // Adds the element to the reason: nx="0" in a Layout becomes 'nx="0" is not a count of
            // 1 or more (Layout)'.
            attributes.fail(QStringLiteral("%1 (%2)").arg(child.fault(), quoted(xml.name())));
        }
        // Needed for every child, known or not; without it the next call would step into the
        // child's own children and take them for the label's.
        xml.skipCurrentElement();
    }
    if (stock.cell.isEmpty()) {
        attributes.fail(TemplateFileTexts::tr("the label has no width or no height"));
    }
    if (stock.layouts.isEmpty()) {
        attributes.fail(TemplateFileTexts::tr("the label has no Layout"));
    }
    if (!attributes.fault().isEmpty()) {
        outer.fail(attributes.fault());
    }
}

// Returns an entry even when the template is faulty, with the reason in entry.fault, so that the
// catalogue can still list it by name.
TemplateEntry readTemplate(QXmlStreamReader& xml, const QString& path) {
    TemplateEntry entry;
    entry.where = place(path, xml);
    Attributes attributes(xml);
    StockTemplate& stock = entry.stock;
    stock.brand = attributes.text("brand");
    stock.part = attributes.text("part");
    stock.description = attributes.text("description");
    if (stock.description.isEmpty()) {
        stock.description = attributes.text("_description");
    }
    entry.equiv = attributes.text("equiv");
    stock.pageName = attributes.text("size");
    // A page of any other name stays empty here; the catalogue looks its size up by name.
    if (stock.pageName.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0) {
        stock.page = QSizeF(attributes.length("width"), attributes.length("height"));
    }
    if (stock.brand.isEmpty() || stock.part.isEmpty()) {
        attributes.fail(TemplateFileTexts::tr("a Template needs a brand and a part"));
    }
    while (xml.readNextStartElement()) {
        // The first label element counts, whatever its shape; later ones are skipped.
        if (xml.name().startsWith(QLatin1String("Label-")) && entry.shape.isEmpty()) {
            entry.shape = xml.name().toString();
            if (entry.shape == QLatin1String("Label-rectangle")) {
                readRectangle(xml, entry, attributes);
                // readRectangle() has already reached the end tag. Skipping from there would run
                // on to the end of the Template, and the loop would then go on into what follows
                // it.
                continue;
            }
        }
        xml.skipCurrentElement();
    }
    // An equivalent may come without a label, as it borrows that of the part it names.
    if (entry.shape.isEmpty() && entry.equiv.isEmpty()) {
        attributes.fail(TemplateFileTexts::tr("the Template holds no label"));
    }
    entry.fault = attributes.fault();
    return entry;
}

} // namespace

// For files found in folders, so pipes are refused. A file that cannot be read gives a result with
// a fault and no entries.
TemplateFile readTemplateFile(const QString& path) {
    const FileBytes file = readFileBytes(path, largestTemplateFile, Pipes::Refused);
    if (!file.fault.isEmpty()) {
        TemplateFile result;
        result.fault = file.fault;
        return result;
    }
    return readTemplateText(file.bytes, path);
}

TemplateFile readTemplateText(const QByteArray& bytes, const QString& path) {
    TemplateFile result;
    QXmlStreamReader xml(bytes);
    // Input that is empty or breaks before its first element ends up here as well, with the same
    // message.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Glabels-templates")) {
        result.fault =
            TemplateFileTexts::tr("'%1' is not a template file (its outermost element is not "
                                  "Glabels-templates)")
                .arg(path);
        return result;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Template")) {
            result.entries.append(readTemplate(xml, path));
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop stops in the same way at the end of the file and at an XML error, so the two are
    // told apart only here. Entries read before the error stay in the result beside the fault; the
    // caller chooses whether to use them.
    if (xml.hasError()) {
        result.fault = TemplateFileTexts::tr("'%1' is not well-formed XML: %2 (line %3)")
                           .arg(path, quoted(xml.errorString()))
                           .arg(xml.lineNumber());
    }
    return result;
}

// Reports no faults: a file that cannot be read gives an empty hash, and one that breaks off gives
// the sizes up to there. The name of the outermost element is not checked.
QHash<QString, QSizeF> readPaperSizes(const QString& path) {
    QHash<QString, QSizeF> sizes;
    const FileBytes file = readFileBytes(path, largestTemplateFile, Pipes::Refused);
    if (!file.fault.isEmpty()) {
        return sizes;
    }
    QXmlStreamReader xml(file.bytes);
    if (!xml.readNextStartElement()) {
        return sizes;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Paper-size")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const std::optional<double> width =
                lengthInMm(attributes.value(QLatin1String("width")));
            const std::optional<double> height =
                lengthInMm(attributes.value(QLatin1String("height")));
            // A size lacking either length is left out, so that its name counts as unknown instead
            // of giving a wrong page. An id that comes twice keeps the later size.
            if (width && height) {
                sizes.insert(attributes.value(QLatin1String("id")).toString().toLower(),
                             QSizeF(*width, *height));
            }
        }
        xml.skipCurrentElement();
    }
    return sizes;
}

} // namespace label::stock
