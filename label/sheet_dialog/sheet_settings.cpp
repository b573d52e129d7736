/*
 * Stores the chosen stock under one key, and each stock's used places and composed labels under a
 * group of its own, in an INI file. Each call opens its own QSettings on the same path, so the
 * object itself caches nothing. The setters end in written(), which turns a failed save into an
 * exception. Reading checks places against the page's count and skips what does not fit instead of
 * failing.
 */
#include "label/sheet_dialog/sheet_settings.h"

#include "platform/base/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace label {

namespace {

QString chosenStockKey() {
    return QStringLiteral("sheet/stock");
}

// A stock's name may hold any character, '/' among them, which QSettings takes for a group.
QString groupOf(const QString& stock) {
    // Percent-encoding leaves only ASCII, so fromLatin1() loses nothing: "paper:A4" becomes
    // "stock/paper%3AA4", and a '/' becomes "%2F".
    return QStringLiteral("stock/") + QString::fromLatin1(stock.toUtf8().toPercentEncoding());
}

QString joined(const std::set<int>& places) {
    QStringList words;
    for (const int place : places) {
        words << QString::number(place);
    }
    return words.join(u',');
}

// Words that are not numbers and places outside 1 to `count` are dropped, and the set removes
// duplicates: "3,x,3,30" with a count of 24 gives {3}.
std::set<int> placesIn(const QString& text, int count) {
    std::set<int> places;
    for (const QString& word : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int place = word.trimmed().toInt(&ok);
        if (ok && place >= 1 && place <= count) {
            places.insert(place);
        }
    }
    return places;
}

// QSettings reports a failed write only through status(), and may put the write off until the
// object is destroyed, when the caller could no longer be told. So sync() comes first.
void written(QSettings& settings) {
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw platform::Failure(
            platform::Failure::PathAccess,
            QStringLiteral("シート印刷の設定を %1 に保存できませんでした。"
                           "フォルダーに書き込めるか、ディスクに空きがあるかを確かめてください。")
                .arg(QDir::toNativeSeparators(settings.fileName())));
    }
}

} // namespace

SheetSettings::SheetSettings(QString file) : file_(std::move(file)) {}

QString SheetSettings::standardFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmora-label-editor/velmora-label-editor.conf");
}

QString SheetSettings::stock() const {
    const QSettings settings(file_, QSettings::IniFormat);
    return settings.value(chosenStockKey()).toString();
}

void SheetSettings::setStock(const QString& key) {
    QSettings settings(file_, QSettings::IniFormat);
    settings.setValue(chosenStockKey(), key);
    written(settings);
}

SheetPlaces SheetSettings::places(const QString& stockKey, int count) const {
    QSettings settings(file_, QSettings::IniFormat);
    SheetPlaces places;
    places.count = count;
    settings.beginGroup(groupOf(stockKey));
    places.used = placesIn(settings.value(QStringLiteral("used")).toString(), count);
    const int labels = settings.beginReadArray(QStringLiteral("composed"));
    for (int i = 0; i < labels; ++i) {
        settings.setArrayIndex(i);
        const int place = settings.value(QStringLiteral("place")).toInt();
        // A missing place reads as 0 and is skipped. A used place wins over a composed label on
        // it, so `used` has to be filled before this loop.
        if (place < 1 || place > count || places.used.contains(place)) {
            continue;
        }
        DrawnLabel drawn;
        drawn.background = std::clamp(settings.value(QStringLiteral("background")).toInt(), 0,
                                      backgroundCount - 1);
        for (std::size_t item = 0; item < drawn.texts.size(); ++item) {
            drawn.texts[item] = settings.value(QStringLiteral("text%1").arg(item + 1)).toString();
        }
        places.composed.emplace(place, drawn);
    }
    settings.endArray();
    settings.endGroup();
    return places;
}

void SheetSettings::setPlaces(const QString& stockKey, const SheetPlaces& places) {
    QSettings settings(file_, QSettings::IniFormat);
    settings.beginGroup(groupOf(stockKey));
    // Removing the empty key inside a group clears the whole group. Without this, going from five
    // composed labels to two would leave three old entries in the file, and an emptied `used`
    // would keep its former list.
    settings.remove(QString());
    if (!places.used.empty()) {
        settings.setValue(QStringLiteral("used"), joined(places.used));
    }
    if (!places.composed.empty()) {
        settings.beginWriteArray(QStringLiteral("composed"),
                                 static_cast<int>(places.composed.size()));
        int i = 0;
        for (const auto& [place, drawn] : places.composed) {
            settings.setArrayIndex(i++);
            settings.setValue(QStringLiteral("place"), place);
            settings.setValue(QStringLiteral("background"), drawn.background);
            for (std::size_t item = 0; item < drawn.texts.size(); ++item) {
                settings.setValue(QStringLiteral("text%1").arg(item + 1), drawn.texts[item]);
            }
        }
        settings.endArray();
    }
    settings.endGroup();
    written(settings);
}

} // namespace label
