/*
 * Finds the texts whose ink leaves their room, cheaply first: a glyph box well inside settles most
 * of the question, and only a text near or over an edge has its ink measured. The font size and
 * position are set on the canvas for each text before either measurement.
 */
#include "label/render/text_room.h"

#include "platform/draw/canvas.h"

#include <QRect>

#include <array>
#include <utility>

namespace label {

namespace {

// The font's glyph boxes are within a pixel of the drawing; only a text that comes that close
// to an edge is drawn aside to measure it exactly.
constexpr qreal closeToAnEdge = 2.0;

bool clearlyInside(const QRectF& glyphs, const Room& room) {
    return glyphs.left() >= room.left + closeToAnEdge && glyphs.top() >= room.top + closeToAnEdge &&
           glyphs.right() <= room.right - closeToAnEdge &&
           glyphs.bottom() <= room.bottom - closeToAnEdge;
}

} // namespace

std::vector<Overrun> overruns(platform::Canvas& canvas, const LabelTexts& texts) {
    std::vector<Overrun> found;
    for (const TextItemLayout& layout : textItems) {
        const QString& text = textOf(texts, layout.item);
        canvas.setFontSize(layout.points);
        canvas.setCurrentX(layout.x);
        canvas.setCurrentY(layout.y);
        const QRectF glyphs = canvas.glyphBounds(text);
        if (glyphs.isEmpty() || clearlyInside(glyphs, layout.room)) {
            continue;
        }
        const QRect ink = canvas.inkBounds(text);
        if (ink.isEmpty()) {
            continue;
        }
        const Room& room = layout.room;
        // QRect's right and bottom are the last pixels covered, so one is added to compare them
        // with the room's edge. Ink whose last column is 100 in a room ending at 100 is 1 pixel
        // over; zero or less means that side holds.
        const std::array<std::pair<Side, int>, 4> beyond{{
            {Side::Left, room.left - ink.left()},
            {Side::Top, room.top - ink.top()},
            {Side::Right, ink.right() + 1 - room.right},
            {Side::Bottom, ink.bottom() + 1 - room.bottom},
        }};
        for (const auto& [side, pixels] : beyond) {
            if (pixels > 0) {
                found.push_back({layout.item, side, pixels});
            }
        }
    }
    return found;
}

} // namespace label
