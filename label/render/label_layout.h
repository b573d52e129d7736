#pragma once

#include "label/render/background_shape.h"

#include <QRgb>
#include <QString>

#include <array>

// Where and how the four texts of a label are drawn. Every renderer of a label (the editor,
// the tests, the benchmarks, the batch renderer) goes through this one table.
namespace label {

enum class TextItem { Number, Line1, Line2, Line3 };

// The part of the artwork a text's ink belongs on, in pixels; right and bottom are the first
// column and row outside it.
struct Room {
    int left;
    int top;
    int right;
    int bottom;
};

// Each room spans the bar's full height and, across, the bar's inside on the rows of the
// item's em: the number from the left rounded end (8 pixels deep at most on rows 10-47) to
// stripe 1 at x 52; a line from the main segment's start right of stripe 2 (x 63) to where the
// right rounded end's outline begins on its rows (row 10 for line 1, row 35 for line 2, row 45
// for line 3).
inline constexpr Room numberRoom{8, 0, 52, 58};
inline constexpr Room line1Room{63, 0, 277, 58};
inline constexpr Room line2Room{63, 0, 283, 58};
inline constexpr Room line3Room{63, 0, 278, 58};

struct TextItemLayout {
    TextItem item;
    float points;         // font size
    float x;              // twips from the canvas's left edge to the character cell
    float y;              // twips from the canvas's top edge to the character cell
    int maxLength;        // characters the item's text box takes
    Room room{};          // where its ink fits the artwork
    const char* key = ""; // its CSV column and the renderer's option
};

// In drawing order.
inline constexpr std::array<TextItemLayout, 4> textItems{{
    {TextItem::Number, 28.0F, 180.0F, 160.0F, 3, numberRoom, "number"},
    {TextItem::Line1, 12.0F, 1000.0F, 160.0F, 30, line1Room, "line1"},
    {TextItem::Line2, 7.0F, 1000.0F, 400.0F, 75, line2Room, "line2"},
    {TextItem::Line3, 7.0F, 1000.0F, 550.0F, 75, line3Room, "line3"},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < textItems.size(); ++i) {
            if (static_cast<std::size_t>(textItems[i].item) != i) {
                return false;
            }
        }
        return true;
    }(),
    "textItems is indexed by TextItem");

inline constexpr const TextItemLayout& layoutOf(TextItem item) {
    return textItems[static_cast<std::size_t>(item)];
}

inline constexpr QRgb textColor = 0xFFFFFFFFU; // white
inline constexpr int backgroundCount = background::count;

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
