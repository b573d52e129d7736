/*
 * Turns a filter of descriptions and patterns into the toolkit's name filters and asks for a save
 * name through the dialog that Runtime supplies. ShowSave passes in the last name and keeps the
 * outcome; QtSaveDialog gets its answer from a modal QFileDialog.
 */
#include "platform/window/commondialog.h"

#include "platform/window/focus_return.h"
#include "platform/window/runtime.h"

#include <QFileDialog>

namespace platform {

namespace {

// "*.bmp" becomes "*.[bB][mM][pP]": file names on Linux are case-sensitive, the filter is not.
QString caseInsensitiveGlob(const QString& pattern) {
    QString glob;
    for (const QChar c : pattern) {
        // Digits, wildcards and letters without case, such as kana, stay as they are.
        if (c.isLetter() && c.toLower() != c.toUpper()) {
            glob += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        } else {
            glob += c;
        }
    }
    return glob;
}

} // namespace

QStringList CommonDialog::nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // A closing "|" leaves an unpaired empty part, which this bound drops: "A|*.bmp|" splits into
    // three parts and gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            continue;
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = caseInsensitiveGlob(pattern.trimmed());
        }
        // One arg call fills both places, so a "%2" inside the description is not replaced.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

void CommonDialog::ShowSave(QWidget* parent) {
    const std::optional<QString> chosen =
        Runtime::instance().saveDialog().askSaveName(parent, nameFilters(filter_), fileName_);
    cancelled_ = !chosen.has_value();
    // A cancel keeps the earlier name for the next save.
    if (chosen) {
        fileName_ = *chosen;
    }
}

std::optional<QString> QtSaveDialog::askSaveName(QWidget* parent, const QStringList& nameFilters,
                                                 const QString& fileName) {
    // Declared before the dialog so that it is destroyed after it: the parent's window is
    // activated once the dialog is gone.
    const FocusReturn focusReturn(parent);
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The description already names the pattern; the globs that ignore case are not for reading.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    if (!fileName.isEmpty()) {
        dialog.selectFile(fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace platform
