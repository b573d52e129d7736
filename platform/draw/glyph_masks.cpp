#include "platform/draw/glyph_masks.h"

#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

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

} // namespace

std::shared_ptr<const GlyphMasks::Mask> GlyphMasks::capture(const QRawFont& font, const Key& key) {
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
    one.setGlyphIndexes({key.glyph});
    one.setPositions({QPointF(0, 0)});
    {
        QPainter painter(&scratch_);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(QColor(Qt::white));
        painter.drawGlyphRun(QPointF(originX + key.x / 64.0, originY + key.y / 64.0), one);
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
    auto mask = std::make_shared<Mask>();
    if (right < 0) {
        return mask; // a space
    }
    if (left == 0 || top == 0 || right == side - 1 || bottom == side - 1) {
        return nullptr; // it may reach past the scratch image
    }
    mask->dx = left - originX;
    mask->dy = top - originY;
    mask->width = right - left + 1;
    mask->height = bottom - top + 1;
    mask->coverage.resize(static_cast<std::size_t>(mask->width) * mask->height);
    for (int y = 0; y < mask->height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(top + y));
        for (int x = 0; x < mask->width; ++x) {
            // On black a white glyph's blue channel is its coverage, exactly.
            mask->coverage[static_cast<std::size_t>(y) * mask->width + x] =
                static_cast<std::uint8_t>(row[left + x] & 0xFFU);
        }
    }
    return mask;
}

int GlyphMasks::fontIndex(const QRawFont& font) {
    const auto known = std::find(fonts_.begin(), fonts_.end(), font);
    if (known != fonts_.end()) {
        return static_cast<int>(known - fonts_.begin());
    }
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size() - 1);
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
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const FixedPoint at = fixedPoint(origin + positions[i]);
            const Key key{fontId, glyphs[i], at.fractionX, at.fractionY};
            auto known = masks_.find(key);
            if (known == masks_.end()) {
                if (masks_.size() >= maxMasks || maskBytes_ >= maxMaskBytes) {
                    masks_.clear();
                    maskBytes_ = 0;
                }
                masks_.insert(key, {});
                complete = false;
                continue;
            }
            Entry& entry = *known;
            if (!entry.captured) {
                entry.mask = capture(font, key);
                entry.captured = true;
                maskBytes_ += sizeof(Mask) + (entry.mask ? entry.mask->coverage.size() : 0);
            }
            if (!entry.mask) {
                return std::nullopt;
            }
            if (complete && entry.mask->width > 0) {
                placement.push_back({entry.mask, at.pixelX, at.pixelY});
            }
        }
    }
    if (!complete) {
        return std::nullopt;
    }
    return placement;
}

std::optional<GlyphMasks::Placement> GlyphMasks::placeCaptured(const QList<QGlyphRun>& runs,
                                                               QPointF origin) const {
    Placement placement;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const auto known = std::find(fonts_.begin(), fonts_.end(), font);
        if (known == fonts_.end()) {
            return std::nullopt;
        }
        const int fontId = static_cast<int>(known - fonts_.begin());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const FixedPoint at = fixedPoint(origin + positions[i]);
            const auto entry = masks_.constFind({fontId, glyphs[i], at.fractionX, at.fractionY});
            if (entry == masks_.constEnd() || !entry->captured || !entry->mask) {
                return std::nullopt;
            }
            if (entry->mask->width > 0) {
                placement.push_back({entry->mask, at.pixelX, at.pixelY});
            }
        }
    }
    return placement;
}

QRect GlyphMasks::covered(const Placement& placement) {
    QRect pixels;
    for (const Placed& placed : placement) {
        const Mask& mask = *placed.mask;
        pixels |= QRect(placed.x + mask.dx, placed.y + mask.dy, mask.width, mask.height);
    }
    return pixels;
}

namespace {

// The blend above for a row of pixels: it needs no case for empty or full coverage, since
// it leaves a pixel as it is at 0 and makes it white at 255.
void blendRow(QRgb* row, const std::uint8_t* coverage, int count) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    for (; x + 4 <= count; x += 4) {
        std::uint32_t four = 0;
        std::memcpy(&four, coverage + x, 4);
        if (four == 0) {
            continue;
        }
        __m128i c = _mm_cvtsi32_si128(static_cast<int>(four));
        c = _mm_unpacklo_epi8(c, c);
        c = _mm_unpacklo_epi16(c, c); // each pixel's coverage in its four channels
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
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
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                         _mm_packus_epi16(result[0], result[1]));
    }
#endif
    for (; x < count; ++x) {
        const std::uint32_t c = coverage[x];
        if (c != 0) {
            row[x] = blendWhite(row[x], c);
        }
    }
}

} // namespace

void GlyphMasks::drawWhite(QImage& image, const Placement& placement) {
    const int width = image.width();
    const int height = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const Placed& placed : placement) {
        const Mask& mask = *placed.mask;
        const int left = placed.x + mask.dx;
        const int top = placed.y + mask.dy;
        const int fromX = std::max(0, -left);
        const int toX = std::min(mask.width, width - left);
        const int fromY = std::max(0, -top);
        const int toY = std::min(mask.height, height - top);
        for (int y = fromY; y < toY; ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + (top + y) * stride) + left;
            const std::uint8_t* coverage =
                mask.coverage.data() + static_cast<std::size_t>(y) * mask.width;
            if (fromX < toX) {
                blendRow(row + fromX, coverage + fromX, toX - fromX);
            }
        }
    }
}

} // namespace platform
