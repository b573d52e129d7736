#pragma once

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>

#include <cstdint>
#include <deque>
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
    GlyphMasks() = default;
    // A copy captures into masks of its own, so that copies may draw on different threads.
    GlyphMasks(const GlyphMasks& other);
    GlyphMasks& operator=(const GlyphMasks& other);
    GlyphMasks(GlyphMasks&&) noexcept = default;
    GlyphMasks& operator=(GlyphMasks&&) noexcept = default;
    ~GlyphMasks() = default;

    struct Mask {
        int dx = 0; // from the glyph's whole-pixel position to the mask's top-left corner
        int dy = 0;
        int width = 0;
        int height = 0;
        // Row by row, with a few zeros after the last so that a blend may read whole groups.
        std::vector<std::uint8_t> coverage;
    };
    struct Placed {
        const Mask* mask = nullptr;
        int x = 0;
        int y = 0;
    };
    struct Placement {
        std::vector<Placed> glyphs;
        // Holds the masks placed, whatever the masks captured later push out.
        std::shared_ptr<const void> masks;
    };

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

private:
    // What the table holds for a glyph at a position.
    enum : std::int32_t { seenOnce = -1, tooLarge = -2 };
    struct Slot {
        std::uint64_t key = 0;         // 0: free
        std::int32_t state = seenOnce; // else the mask's index in the store
    };
    struct Store {
        std::deque<Mask> masks; // never moved, so placements may point into it
    };

    static std::uint64_t keyOf(int font, std::uint32_t glyph, int x, int y);
    const Slot* find(std::uint64_t key) const;
    // The slot for the key, added (as seen once) when it is not there.
    Slot& findOrAdd(std::uint64_t key, bool& added);
    void growSlots();
    void forgetAll();
    std::optional<Mask> capture(const QRawFont& font, std::uint32_t glyph, int fractionX,
                                int fractionY);
    int fontIndex(const QRawFont& font);
    int knownFontIndex(const QRawFont& font) const;

    // Enough for the glyphs of a batch's texts at every sub-pixel position, at a few hundred
    // bytes each, and little enough for a canvas on every processor. Past either limit they are
    // captured anew: the lines placed with the old ones hold on to them.
    static constexpr std::size_t maxMasks = 16384;
    static constexpr std::size_t maxMaskBytes = std::size_t{1} << 20;
    // Open addressing: a glyph is found with one multiplication and a probe or two.
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::size_t maskBytes_ = 0;
    std::shared_ptr<Store> store_; // made with the first mask
    // The fonts masks were captured in; a label uses a few.
    std::vector<QRawFont> fonts_;
    QImage scratch_;
    // The glyphs of the run being placed: their keys, and where they go.
    struct Sighting {
        std::uint64_t key;
        int pixelX;
        int pixelY;
        int fractionX;
        int fractionY;
    };
    std::vector<Sighting> sightings_;
};

} // namespace platform
