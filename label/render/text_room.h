#pragma once

#include "label/render/label_layout.h"

#include <vector>

namespace platform {
class Canvas;
}

namespace label {

// The edge of a text's room that its ink crosses.
enum class Side { Left, Top, Right, Bottom };

struct Overrun {
    TextItem item;
    Side side;
    int pixels; // how far the ink reaches beyond that edge
};

// Where the texts' ink, drawn as drawLabel draws them, falls outside their rooms on the
// artwork, in drawing order and, within an item, in the order of Side. Nothing is drawn: the
// canvas keeps its image and only its font size and position change.
std::vector<Overrun> overruns(platform::Canvas& canvas, const LabelTexts& texts);

} // namespace label
