#pragma once

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// White text drawn straight into a 32-bit image. Each glyph's coverage is captured once per
// font, glyph and 1/64-pixel position by the toolkit's own painter on a black scratch image,
// then blended as the toolkit blends it: a label drawn here has the toolkit's pixels, without
// its per-glyph work on every label. A test compares the two on many texts.
class GlyphMasks {
public:
    struct Mask {
        int dx = 0; // from the glyph's whole-pixel position to the mask's top-left corner
        int dy = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };
    struct Placed {
        std::shared_ptr<const Mask> mask;
        int x = 0;
        int y = 0;
    };
    using Placement = std::vector<Placed>;

    // Where every glyph of the runs goes when they are drawn at the origin; nothing when one of
    // them is too large to be captured, or seen for the first time: the toolkit draws those
    // lines, so a single label pays for no capture. A glyph seen again is captured.
    std::optional<Placement> place(const QList<QGlyphRun>& runs, QPointF origin);

    // The same when every glyph of the runs has been captured already, without counting a
    // sighting or capturing anything: nothing otherwise.
    std::optional<Placement> placeCaptured(const QList<QGlyphRun>& runs, QPointF origin) const;

    // The pixels the placed glyphs cover, wherever the image's edges are.
    static QRect covered(const Placement& placement);

    // Draws the placed glyphs in white; the image must be in QImage::Format_RGB32.
    static void drawWhite(QImage& image, const Placement& placement);

    // Only white on a plain 32-bit image blends as drawWhite does.
    static bool drawsLikeThePainter(const QImage& image, QRgb color) {
        return image.format() == QImage::Format_RGB32 && color == 0xFFFFFFFFU;
    }

    struct Key {
        int font; // index into fonts_
        std::uint32_t glyph;
        int x; // 1/64 pixel within the whole pixel
        int y;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.font, key.glyph, key.x, key.y);
        }
    };

private:
    std::shared_ptr<const Mask> capture(const QRawFont& font, const Key& key);
    int fontIndex(const QRawFont& font);

    // Enough for the glyphs of a batch's texts at every sub-pixel position, at a few hundred
    // bytes each, and little enough for a canvas on every processor. Past either limit they are
    // captured anew: the lines placed with the old ones hold on to them.
    static constexpr qsizetype maxMasks = 16384;
    static constexpr std::size_t maxMaskBytes = std::size_t{1} << 20;
    struct Entry {
        std::shared_ptr<const Mask> mask; // null when not captured, or too large to be
        bool captured = false;
    };
    QHash<Key, Entry> masks_;
    std::size_t maskBytes_ = 0;
    // The fonts masks were captured in; a label uses a few.
    std::vector<QRawFont> fonts_;
    QImage scratch_;
};

} // namespace platform
