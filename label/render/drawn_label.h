#pragma once

#include "label/render/label_layout.h"

namespace label {

// A label as the canvas drew it: its background and its four texts, so that it can be drawn
// again as shapes at any size, or placed on a sheet beside others.
struct DrawnLabel {
    int background = 0;
    LabelTexts texts{};

    bool operator==(const DrawnLabel&) const = default;
};

} // namespace label
