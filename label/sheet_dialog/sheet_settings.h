#pragma once

#include "label/sheet_dialog/sheet_places.h"

#include <QString>

#include <optional>

// What the sheet print dialog keeps between runs, in the editor's one settings file: the stock
// last chosen and, for each stock, the places in hand and the composed sheet. Each change is
// written at once, since 「終了」 ends the program without a further event.
namespace label {

class SheetSettings {
public:
    explicit SheetSettings(QString file);

    // The file in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    static QString standardFile();

    QString stock() const;
    // Both throw platform::Failure, in Japanese, when the file cannot be written; what was
    // there before is left whole.
    void setStock(const QString& key);

    // The places of the stock as last kept, `count` places a page; places beyond it, as a
    // hand-edited file might hold, are dropped.
    SheetPlaces places(const QString& stockKey, int count) const;
    void setPlaces(const QString& stockKey, const SheetPlaces& places);

private:
    QString file_;
};

} // namespace label
