#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace platform {

// Where a save dialog asks the user for a file name; tests answer in its place.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Returns the chosen path, or nothing when the user cancelled. nameFilters are in the
    // toolkit's "description (patterns)" form.
    virtual std::optional<QString> askSaveName(QWidget* parent, const QStringList& nameFilters,
                                               const QString& fileName) = 0;
};

// The toolkit's own file dialog, the same on every desktop so that it speaks Japanese and asks
// before an existing file is replaced.
class QtSaveDialog final : public SaveDialog {
public:
    std::optional<QString> askSaveName(QWidget* parent, const QStringList& nameFilters,
                                       const QString& fileName) override;
};

// The common dialog control: a filter in "description|pattern|" pairs, ShowSave, and the file
// name, which is kept from one save to the next, so the dialog opens on the last name.
class CommonDialog {
public:
    void setFilter(const QString& filter) { filter_ = filter; }
    const QString& Filter() const { return filter_; }

    // Modal; returns when the user closes the dialog.
    void ShowSave(QWidget* parent);

    const QString& FileName() const { return fileName_; }
    bool cancelled() const { return cancelled_; }

    // "ビットマップ (*.BMP)|*.bmp|" as name filters whose patterns ignore case.
    static QStringList nameFilters(const QString& filter);

private:
    QString filter_;
    QString fileName_;
    bool cancelled_ = false;
};

} // namespace platform
