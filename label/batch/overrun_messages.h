#pragma once

#include "label/render/text_room.h"

#include <QStringList>

#include <vector>

namespace label::batch {

// One line per text that runs off its room, naming the item and how far it runs where:
// "line1 runs 14 px past the bar".
QStringList describeOverruns(const std::vector<label::Overrun>& overruns);

} // namespace label::batch
