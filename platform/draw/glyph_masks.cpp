#include "platform/draw/glyph_masks.h"

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// The painter's fixed-point positions: 1/64 pixel, cut towards minus infinity.
int toFixed(double pixels) {
    return static_cast<int>(std::floor(pixels * 64.0));
}

// Where the painter puts a glyph drawn at a point: the whole pixel, and the 1/64 within it.
struct FixedPoint {
    int pixelX;
    int pixelY;
    int fractionX;
    int fractionY;
};

FixedPoint fixedPoint(QPointF at) {
    const int x = toFixed(at.x());
    const int y = toFixed(at.y());
    return {x >> 6, y >> 6, x & 63, y & 63};
}

// The painter's own blend of an opaque colour at a coverage: each channel of both sides
// scaled by 255 and rounded on its own, then summed.
std::uint32_t scaled(std::uint32_t pixel, std::uint32_t factor) {
    std::uint32_t redBlue = (pixel & 0xFF00FFU) * factor;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FFU) + 0x800080U) >> 8) & 0xFF00FFU;
    std::uint32_t alphaGreen = ((pixel >> 8) & 0xFF00FFU) * factor;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xFF00FFU) + 0x800080U) & 0xFF00FF00U;
    return alphaGreen | redBlue;
}

std::uint32_t blendWhite(std::uint32_t pixel, std::uint32_t coverage) {
    const std::uint32_t white = coverage * 0x010101U;
    return (white + scaled(pixel, 255 - coverage)) | 0xFF000000U;
}

// Room around the glyph's position in the scratch image, in multiples of the font's size.
constexpr int marginLeft = 1;
constexpr int marginAbove = 2;
constexpr int scratchSizes = 4;
constexpr int spare = 8;
// Larger glyphs are not kept by the painter either; they are left to it.
constexpr int largestPixelSize = 64;
// Zeros after a mask's last row: a blend reads up to eight coverages at a time.
constexpr std::size_t coveragePadding = 7;

} // namespace

std::optional<GlyphMasks::Mask> GlyphMasks::capture(const QRawFont& font, std::uint32_t glyph,
                                                    int fractionX, int fractionY) {
    const int size = static_cast<int>(std::ceil(font.pixelSize()));
    const int side = scratchSizes * size + 2 * spare;
    if (scratch_.width() < side || scratch_.height() < side) {
        scratch_ = QImage(side, side, QImage::Format_RGB32);
    }
    scratch_.fill(0);
    const int originX = spare + marginLeft * size;
    const int originY = spare + marginAbove * size;
    QGlyphRun one;
    one.setRawFont(font);
    one.setGlyphIndexes({glyph});
    one.setPositions({QPointF(0, 0)});
    {
        QPainter painter(&scratch_);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(QColor(Qt::white));
        painter.drawGlyphRun(QPointF(originX + fractionX / 64.0, originY + fractionY / 64.0), one);
    }
    int left = side;
    int top = side;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < side; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            if ((row[x] & 0xFFU) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    Mask mask;
    if (right < 0) {
        return mask; // a space
    }
    if (left == 0 || top == 0 || right == side - 1 || bottom == side - 1) {
        return std::nullopt; // it may reach past the scratch image
    }
    mask.dx = left - originX;
    mask.dy = top - originY;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * mask.height + coveragePadding);
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(top + y));
        for (int x = 0; x < mask.width; ++x) {
            // On black a white glyph's blue channel is its coverage, exactly.
            mask.coverage[static_cast<std::size_t>(y) * mask.width + x] =
                static_cast<std::uint8_t>(row[left + x] & 0xFFU);
        }
    }
    return mask;
}

GlyphMasks::GlyphMasks(const GlyphMasks& other)
    : slots_(other.slots_), used_(other.used_), maskBytes_(other.maskBytes_),
      store_(other.store_ ? std::make_shared<Store>(*other.store_) : nullptr),
      fonts_(other.fonts_) {}

GlyphMasks& GlyphMasks::operator=(const GlyphMasks& other) {
    if (this != &other) {
        GlyphMasks copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int GlyphMasks::fontIndex(const QRawFont& font) {
    const int known = knownFontIndex(font);
    if (known >= 0) {
        return known;
    }
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
}

int GlyphMasks::knownFontIndex(const QRawFont& font) const {
    const auto known = std::find(fonts_.begin(), fonts_.end(), font);
    return known != fonts_.end() ? static_cast<int>(known - fonts_.begin()) : -1;
}

inline std::uint64_t GlyphMasks::keyOf(int font, std::uint32_t glyph, int x, int y) {
    // Set high bit: never the free slot's 0.
    return (std::uint64_t{1} << 63) | (static_cast<std::uint64_t>(font & 0xFFFF) << 44) |
           (static_cast<std::uint64_t>(glyph) << 12) | (static_cast<std::uint64_t>(x) << 6) |
           static_cast<std::uint64_t>(y);
}

namespace {

inline std::size_t slotOf(std::uint64_t key, std::size_t capacity) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (capacity - 1);
}

} // namespace

inline const GlyphMasks::Slot* GlyphMasks::find(std::uint64_t key) const {
    if (slots_.empty()) {
        return nullptr;
    }
    for (std::size_t i = slotOf(key, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (slot.key == key) {
            return &slot;
        }
        if (slot.key == 0) {
            return nullptr;
        }
    }
}

void GlyphMasks::growSlots() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(1024, 2 * slots_.size())));
    for (const Slot& slot : old) {
        if (slot.key != 0) {
            std::size_t i = slotOf(slot.key, slots_.size());
            while (slots_[i].key != 0) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = slot;
        }
    }
}

// Looked up for every glyph of every line drawn: kept inline, the growth aside.
inline GlyphMasks::Slot& GlyphMasks::findOrAdd(std::uint64_t key, bool& added) {
    added = false;
    // Kept at most half full, so that a probe ends soon.
    if (2 * (used_ + 1) > slots_.size()) [[unlikely]] {
        growSlots();
    }
    std::size_t i = slotOf(key, slots_.size());
    while (slots_[i].key != 0) {
        if (slots_[i].key == key) {
            return slots_[i];
        }
        i = (i + 1) & (slots_.size() - 1);
    }
    added = true;
    ++used_;
    slots_[i] = {key, seenOnce};
    return slots_[i];
}

void GlyphMasks::forgetAll() {
    slots_.clear();
    used_ = 0;
    maskBytes_ = 0;
    // Lines placed with the old masks keep them.
    store_.reset();
}

std::optional<GlyphMasks::Placement> GlyphMasks::place(const QList<QGlyphRun>& runs,
                                                       QPointF origin) {
    Placement placement;
    bool complete = true;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        if (font.pixelSize() > largestPixelSize) {
            return std::nullopt;
        }
        const int fontId = fontIndex(font);
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        placement.glyphs.reserve(placement.glyphs.size() + static_cast<std::size_t>(glyphs.size()));
        // The table is too large to stay in the cache between labels: every glyph's slot is
        // asked for first, so that the lookups below do not wait for memory one after another.
        sightings_.clear();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const FixedPoint at = fixedPoint(origin + positions[i]);
            const std::uint64_t key = keyOf(fontId, glyphs[i], at.fractionX, at.fractionY);
            if (!slots_.empty()) {
                __builtin_prefetch(&slots_[slotOf(key, slots_.size())]);
            }
            sightings_.push_back({key, at.pixelX, at.pixelY, at.fractionX, at.fractionY});
        }
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const Sighting& at = sightings_[static_cast<std::size_t>(i)];
            const std::uint64_t key = at.key;
            bool added = false;
            if (used_ >= maxMasks || maskBytes_ >= maxMaskBytes) {
                if (find(key) == nullptr) {
                    forgetAll();
                }
            }
            Slot& slot = findOrAdd(key, added);
            if (added) {
                complete = false;
                continue;
            }
            if (slot.state == seenOnce) {
                std::optional<Mask> mask = capture(font, glyphs[i], at.fractionX, at.fractionY);
                if (mask) {
                    if (!store_) {
                        store_ = std::make_shared<Store>();
                    }
                    maskBytes_ += sizeof(Mask) + mask->coverage.size();
                    store_->masks.push_back(std::move(*mask));
                    slot.state = static_cast<std::int32_t>(store_->masks.size() - 1);
                } else {
                    slot.state = tooLarge;
                }
            }
            if (slot.state == tooLarge) {
                return std::nullopt;
            }
            const Mask& mask = store_->masks[static_cast<std::size_t>(slot.state)];
            if (complete && mask.width > 0) {
                placement.glyphs.push_back({&mask, at.pixelX, at.pixelY});
            }
        }
    }
    if (!complete) {
        return std::nullopt;
    }
    placement.masks = store_;
    return placement;
}

std::optional<GlyphMasks::Placement> GlyphMasks::placeCaptured(const QList<QGlyphRun>& runs,
                                                               QPointF origin) const {
    Placement placement;
    for (const QGlyphRun& run : runs) {
        const int fontId = knownFontIndex(run.rawFont());
        if (fontId < 0) {
            return std::nullopt;
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const FixedPoint at = fixedPoint(origin + positions[i]);
            const Slot* slot = find(keyOf(fontId, glyphs[i], at.fractionX, at.fractionY));
            if (slot == nullptr || slot->state < 0) {
                return std::nullopt;
            }
            const Mask& mask = store_->masks[static_cast<std::size_t>(slot->state)];
            if (mask.width > 0) {
                placement.glyphs.push_back({&mask, at.pixelX, at.pixelY});
            }
        }
    }
    placement.masks = store_;
    return placement;
}

QRect GlyphMasks::covered(const Placement& placement) {
    if (placement.glyphs.empty()) {
        return {};
    }
    int left = std::numeric_limits<int>::max();
    int top = left;
    int right = std::numeric_limits<int>::min();
    int bottom = right;
    for (const Placed& placed : placement.glyphs) {
        const Mask& mask = *placed.mask;
        left = std::min(left, placed.x + mask.dx);
        top = std::min(top, placed.y + mask.dy);
        right = std::max(right, placed.x + mask.dx + mask.width);
        bottom = std::max(bottom, placed.y + mask.dy + mask.height);
    }
    return {QPoint(left, top), QPoint(right - 1, bottom - 1)};
}

namespace {

// The blend above for a row of pixels: it needs no case for empty or full coverage, since
// it leaves a pixel as it is at 0 and makes it white at 255. Room is how many pixels the image
// row has from the first: a last group of fewer than four is blended as four with the others'
// coverage 0 where they fit, which leaves those pixels as they are.
void blendRowNarrow(QRgb* row, const std::uint8_t* coverage, int count, int room) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const auto blendFour = [&](QRgb* pixelsAt, std::uint32_t four) {
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_unpacklo_epi16(c, c); // each pixel's coverage in its four channels
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixelsAt));
        __m128i result[2];
        for (int half16 = 0; half16 < 2; ++half16) {
            const __m128i cover =
                half16 == 0 ? _mm_unpacklo_epi8(c, zero) : _mm_unpackhi_epi8(c, zero);
            const __m128i pixel =
                half16 == 0 ? _mm_unpacklo_epi8(pixels, zero) : _mm_unpackhi_epi8(pixels, zero);
            __m128i t = _mm_mullo_epi16(pixel, _mm_sub_epi16(full, cover));
            t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
            result[half16] = _mm_add_epi16(t, cover);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixelsAt),
                         _mm_packus_epi16(result[0], result[1]));
    };
    for (; x + 4 <= count; x += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, coverage + x, 4);
        if (four != 0) {
            blendFour(row + x, four);
        }
    }
    if (x < count && x + 4 <= room) {
        // The mask's rows are followed by zeros, so four coverages can always be read.
        std::uint32_t four = 0;
        std::memcpy(&four, coverage + x, 4);
        four &= (std::uint32_t{1} << (8 * (count - x))) - 1;
        if (four != 0) {
            blendFour(row + x, four);
        }
        return;
    }
#else
    (void)room;
#endif
    for (; x < count; ++x) {
        const std::uint32_t c = coverage[x];
        if (c != 0) {
            row[x] = blendWhite(row[x], c);
        }
    }
}

#if defined(__x86_64__)
// The same blend on eight pixels at once, on processors that have it: a glyph's row is
// seldom wider, so most rows take one step.
__attribute__((target("avx2"))) __m256i blendWide(__m256i pixel, __m256i cover) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(0x80);
    __m256i t = _mm256_mullo_epi16(pixel, _mm256_sub_epi16(full, cover));
    t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half), 8);
    return _mm256_add_epi16(t, cover);
}

__attribute__((target("avx2"))) void blendEight(QRgb* at, std::uint64_t eight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i pairs = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(eight)),
                                            _mm_cvtsi64_si128(static_cast<long long>(eight)));
    // Each pixel's coverage in its four channels.
    const __m256i c =
        _mm256_set_m128i(_mm_unpackhi_epi16(pairs, pairs), _mm_unpacklo_epi16(pairs, pairs));
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i low =
        blendWide(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi8(c, zero));
    const __m256i high =
        blendWide(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi8(c, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_packus_epi16(low, high));
}

// Four pixels in one register: a glyph's row often ends with four or fewer.
__attribute__((target("avx2"))) void blendFourWide(QRgb* at, std::uint32_t four) {
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c); // each pixel's coverage in its four channels
    const __m256i blended =
        blendWide(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
                  _mm256_cvtepu8_epi16(c));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(at),
        _mm_packus_epi16(_mm256_castsi256_si128(blended), _mm256_extracti128_si256(blended, 1)));
}

__attribute__((target("avx2"))) inline void blendRowWide(QRgb* row, const std::uint8_t* coverage,
                                                         int count, int room) {
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, coverage + x, 8);
        blendEight(row + x, eight);
    }
    if (x < count && count - x <= 4 && x + 4 <= room) {
        std::uint32_t four = 0;
        std::memcpy(&four, coverage + x, 4);
        blendFourWide(row + x, four & static_cast<std::uint32_t>(
                                          (std::uint64_t{1} << (8 * (count - x))) - 1));
        return;
    }
    if (x < count && x + 8 <= room) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, coverage + x, 8);
        blendEight(row + x, eight & ((std::uint64_t{1} << (8 * (count - x))) - 1));
        return;
    }
    blendRowNarrow(row + x, coverage + x, count - x, room - x);
}
#endif

// Every placed glyph's rows, clipped at the image's edges. Flattened into each blender below,
// so that the rows of a whole line are blended without a call or a test of the processor each.
template <void (*blendRow)(QRgb*, const std::uint8_t*, int, int)>
inline void blendGlyphs(QImage& image, const GlyphMasks::Placement& placement) {
    const int width = image.width();
    const int height = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const GlyphMasks::Placed& placed : placement.glyphs) {
        const GlyphMasks::Mask& mask = *placed.mask;
        const int left = placed.x + mask.dx;
        const int top = placed.y + mask.dy;
        const int fromX = std::max(0, -left);
        const int toX = std::min(mask.width, width - left);
        const int fromY = std::max(0, -top);
        const int toY = std::min(mask.height, height - top);
        if (fromX >= toX) {
            continue;
        }
        for (int y = fromY; y < toY; ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + (top + y) * stride) + left;
            const std::uint8_t* coverage =
                mask.coverage.data() + static_cast<std::size_t>(y) * mask.width;
            blendRow(row + fromX, coverage + fromX, toX - fromX, width - left - fromX);
        }
    }
}

__attribute__((flatten)) void blendGlyphsNarrow(QImage& image,
                                                const GlyphMasks::Placement& placement) {
    blendGlyphs<blendRowNarrow>(image, placement);
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void
blendGlyphsWide(QImage& image, const GlyphMasks::Placement& placement) {
    blendGlyphs<blendRowWide>(image, placement);
}
#endif

using GlyphBlender = void (*)(QImage&, const GlyphMasks::Placement&);

GlyphBlender glyphBlender() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) {
        return blendGlyphsWide;
    }
#endif
    return blendGlyphsNarrow;
}

} // namespace

void GlyphMasks::drawWhite(QImage& image, const Placement& placement) {
    static const GlyphBlender blend = glyphBlender();
    blend(image, placement);
}

} // namespace platform
