#pragma once

#include <QRgb>
#include <QString>

#include <array>

// Where and how the four texts of a label are drawn. Every renderer of a label (the editor,
// the tests, the benchmarks, the batch renderer) goes through this one table.
namespace label {

enum class TextItem { Number, Line1, Line2, Line3 };

struct TextItemLayout {
    TextItem item;
    float points;  // font size
    float x;       // twips from the canvas's left edge to the character cell
    float y;       // twips from the canvas's top edge to the character cell
    int maxLength; // characters the item's text box takes
};

// In drawing order.
inline constexpr std::array<TextItemLayout, 4> textItems{{
    {TextItem::Number, 28.0F, 180.0F, 160.0F, 3},
    {TextItem::Line1, 12.0F, 1000.0F, 160.0F, 30},
    {TextItem::Line2, 7.0F, 1000.0F, 400.0F, 75},
    {TextItem::Line3, 7.0F, 1000.0F, 550.0F, 75},
}};

inline constexpr QRgb textColor = 0xFFFFFFFFU; // white
inline constexpr int backgroundCount = 5;

// The four texts of a label, indexed like textItems.
using LabelTexts = std::array<QString, 4>;

inline QString& textOf(LabelTexts& texts, TextItem item) {
    return texts[static_cast<std::size_t>(item)];
}
inline const QString& textOf(const LabelTexts& texts, TextItem item) {
    return texts[static_cast<std::size_t>(item)];
}

// What "デフォルト" writes.
LabelTexts defaultTexts();

// What the text boxes hold when the window is built: the defaults, but line 3 ends in CR LF.
LabelTexts startupTexts();

} // namespace label
