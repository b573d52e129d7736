#pragma once

#include <QByteArray>
#include <QSizeF>

namespace platform {

// The toolkit's PDF writer gives each page's box in whole points ("/MediaBox [0 0 283.000000
// 142.000000]" for a page of 283.46 x 141.73 pt) and draws the page from that rounded height
// down. This rewrites every such box in `bytes`, in place and at the same length, so that no
// offset of the file moves, to the page's exact size in points: the box's top stays at the
// rounded height, where the drawing starts, its bottom moves to the exact height below it, and
// its width is the exact width. A box that is not the rounded page box of that size is left as
// it is. Returns where the bytes may hold the start of a box not yet whole, bytes.size() when
// they do not: a stream's rest is to be looked at again with what follows.
qsizetype exactPageBoxes(QByteArray& bytes, QSizeF pagePoints);

} // namespace platform
