#include "platform/draw/line_shaper.h"

#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>

#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <limits>

namespace platform {

QList<QGlyphRun> layOutLine(const QFont& font, const QString& line) {
    QTextLayout layout(line, font);
    // Kept, so that glyphRuns() takes the glyphs the line was laid out with instead of shaping
    // the text a second time.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    // One line however long: the canvas clips, it never wraps.
    textLine.setLineWidth(std::numeric_limits<float>::max() / 4);
    layout.endLayout();
    return layout.glyphRuns();
}

namespace {

// Kerning pairs, ligature candidates, digits and punctuation at a fraction of a pixel: a face
// whose shaping differs from the text layout's anywhere shows it on these.
constexpr char16_t probeLine[] = u"AV To. Wa fi ffl LT 0123456789 ,;:-/()% yj";

// The toolkit cuts longer runs into several pieces.
constexpr qsizetype longestPlainLine = 4000;

// Positions in 1/64 pixel, as the toolkit keeps them.
hb_position_t toFixed(qreal pixels) {
    return static_cast<hb_position_t>(std::lround(pixels * 64.0));
}
qreal fromFixed(hb_position_t fixed) {
    return static_cast<qreal>(fixed) / 64.0;
}

// A character the text layout shapes together with its neighbours in one left-to-right piece,
// without analysis of its own: Latin or common script, neither mark nor control nor format
// character, and no right-to-left or embedding direction.
bool isPlain(QChar c) {
    if (c.isSurrogate() || c == QChar::ObjectReplacementCharacter) {
        return false;
    }
    const QChar::Script script = c.script();
    if (script != QChar::Script_Latin && script != QChar::Script_Common) {
        return false;
    }
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

// The face's tables as the toolkit's font engine reads them.
hb_blob_t* referenceTable(hb_face_t* /*face*/, hb_tag_t tag, void* rawFont) {
    if (tag == 0) {
        return nullptr;
    }
    const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                          static_cast<char>(tag >> 8), static_cast<char>(tag), '\0'};
    auto* table = new QByteArray(static_cast<const QRawFont*>(rawFont)->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return nullptr;
    }
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()),
                          HB_MEMORY_MODE_READONLY, table,
                          [](void* bytes) { delete static_cast<QByteArray*>(bytes); });
}

// The font engine's own advances, which the toolkit's shaping uses instead of the face's.
void horizontalAdvances(hb_font_t* /*font*/, void* rawFont, unsigned count,
                        const hb_codepoint_t* firstGlyph, unsigned glyphStride,
                        hb_position_t* firstAdvance, unsigned advanceStride, void* /*user*/) {
    QVarLengthArray<quint32, 128> glyphs(count);
    for (unsigned i = 0; i < count; ++i) {
        glyphs[i] = *reinterpret_cast<const hb_codepoint_t*>(
            reinterpret_cast<const char*>(firstGlyph) + std::size_t{i} * glyphStride);
    }
    QVarLengthArray<QPointF, 128> advances(count);
    static_cast<const QRawFont*>(rawFont)->advancesForGlyphIndexes(
        glyphs.constData(), advances.data(), static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i) {
        *reinterpret_cast<hb_position_t*>(reinterpret_cast<char*>(firstAdvance) +
                                          std::size_t{i} * advanceStride) =
            toFixed(advances[i].x());
    }
}

hb_position_t horizontalAdvance(hb_font_t* font, void* rawFont, hb_codepoint_t glyph, void* user) {
    hb_position_t advance = 0;
    horizontalAdvances(font, rawFont, 1, &glyph, 0, &advance, 0, user);
    return advance;
}

bool sameRuns(const QList<QGlyphRun>& a, const QList<QGlyphRun>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] || a[i].boundingRect() != b[i].boundingRect()) {
            return false;
        }
    }
    return true;
}

} // namespace

struct LineShaper::HarfBuzz {
    // The font engine the text layout shapes the face's characters with.
    QRawFont rawFont;
    qreal baseline = 0;
    qreal height = 0;
    hb_face_t* face = nullptr;
    hb_font_t* tables = nullptr; // the face's own character map
    hb_font_funcs_t* engineMetrics = nullptr;
    hb_font_t* font = nullptr; // with the engine's advances
    hb_buffer_t* buffer = nullptr;

    explicit HarfBuzz(const QRawFont& engine) : rawFont(engine) {
        baseline = rawFont.ascent();
        height = rawFont.ascent() + rawFont.descent();
        face = hb_face_create_for_tables(referenceTable, &rawFont, nullptr);
        hb_face_set_upem(face, static_cast<unsigned>(rawFont.unitsPerEm()));
        tables = hb_font_create(face);
        hb_ot_font_set_funcs(tables);
        // Scaled as the toolkit scales its fonts: the pixel size in 1/64 pixel, y upwards.
        const hb_position_t scale = toFixed(rawFont.pixelSize());
        hb_font_set_scale(tables, scale, -scale);
        const auto ppem = static_cast<unsigned>(rawFont.pixelSize());
        hb_font_set_ppem(tables, ppem, ppem);
        font = hb_font_create_sub_font(tables);
        engineMetrics = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advances_func(engineMetrics, horizontalAdvances, nullptr,
                                                nullptr);
        hb_font_funcs_set_glyph_h_advance_func(engineMetrics, horizontalAdvance, nullptr, nullptr);
        hb_font_funcs_make_immutable(engineMetrics);
        hb_font_set_funcs(font, engineMetrics, &rawFont, nullptr);
        buffer = hb_buffer_create();
    }
    HarfBuzz(const HarfBuzz&) = delete;
    HarfBuzz& operator=(const HarfBuzz&) = delete;
    HarfBuzz(HarfBuzz&&) = delete;
    HarfBuzz& operator=(HarfBuzz&&) = delete;
    ~HarfBuzz() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_font_funcs_destroy(engineMetrics);
        hb_font_destroy(tables);
        hb_face_destroy(face);
    }

    // Every character in the face, found there by the engine and by HarfBuzz alike.
    bool faceHasAll(const QString& line) const {
        const auto count = static_cast<int>(line.size());
        QVarLengthArray<quint32, 128> engineGlyphs(count);
        int glyphCount = count;
        if (!rawFont.glyphIndexesForChars(line.constData(), count, engineGlyphs.data(),
                                          &glyphCount) ||
            glyphCount != count) {
            return false;
        }
        QVarLengthArray<hb_codepoint_t, 128> characters(count);
        for (int i = 0; i < count; ++i) {
            characters[i] = line[i].unicode();
        }
        QVarLengthArray<hb_codepoint_t, 128> glyphs(count);
        const unsigned found = hb_font_get_nominal_glyphs(
            tables, static_cast<unsigned>(count), characters.constData(), sizeof(hb_codepoint_t),
            glyphs.data(), sizeof(hb_codepoint_t));
        if (found != static_cast<unsigned>(count)) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (engineGlyphs[i] == 0 || engineGlyphs[i] != glyphs[i]) {
                return false;
            }
        }
        return true;
    }

    QList<QGlyphRun> shape(const QString& line, hb_script_t script) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.utf16()),
                            static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
        hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
        properties.direction = HB_DIRECTION_LTR;
        properties.script = script;
        properties.language = hb_language_get_default();
        hb_buffer_set_segment_properties(buffer, &properties);
        hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_DEFAULT);
        const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START,
                                   HB_FEATURE_GLOBAL_END};
        static const char* const shapers[] = {"graphite2", "ot", "fallback", nullptr};
        if (!hb_shape_full(font, buffer, &kerning, 1, shapers)) {
            return {};
        }
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, nullptr);
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(count);
        positions.reserve(count);
        hb_position_t x = 0;
        qreal top = 0;
        qreal bottom = 0;
        for (unsigned i = 0; i < count; ++i) {
            glyphs.append(infos[i].codepoint);
            const QPointF position(fromFixed(x + places[i].x_offset),
                                   fromFixed(places[i].y_offset) + baseline);
            positions.append(position);
            top = i == 0 ? position.y() : std::min(top, position.y());
            bottom = i == 0 ? position.y() : std::max(bottom, position.y());
            x += places[i].x_advance;
        }
        QGlyphRun run;
        run.setRawFont(rawFont);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setBoundingRect(
            QRectF(0.0, top - rawFont.ascent(), fromFixed(x), bottom + height - top));
        return {run};
    }
};

LineShaper::LineShaper(const QFont& font) : font_(font) {}

LineShaper::LineShaper(const LineShaper& other) : font_(other.font_) {}

LineShaper& LineShaper::operator=(const LineShaper& other) {
    if (this != &other) {
        font_ = other.font_;
        prepared_ = false;
        harfBuzz_.reset();
    }
    return *this;
}

LineShaper::LineShaper(LineShaper&&) noexcept = default;
LineShaper& LineShaper::operator=(LineShaper&&) noexcept = default;
LineShaper::~LineShaper() = default;

void LineShaper::prepare() {
    prepared_ = true;
    const QString probe = QString::fromUtf16(probeLine);
    const QList<QGlyphRun> expected = layOutLine(font_, probe);
    // The probe must come from the face the font resolves to first, not from a fallback.
    if (expected.size() != 1 || expected.front().rawFont() != QRawFont::fromFont(font_)) {
        return;
    }
    auto harfBuzz = std::make_unique<HarfBuzz>(expected.front().rawFont());
    if (harfBuzz->faceHasAll(probe) &&
        sameRuns(harfBuzz->shape(probe, HB_SCRIPT_LATIN), expected)) {
        harfBuzz_ = std::move(harfBuzz);
    }
}

bool LineShaper::shapesThisFont() {
    if (!prepared_) {
        prepare();
    }
    return harfBuzz_ != nullptr;
}

std::optional<QList<QGlyphRun>> LineShaper::shape(const QString& line) {
    if (line.isEmpty() || line.size() > longestPlainLine || !shapesThisFont()) {
        return std::nullopt;
    }
    // The text layout gives a line the script of its letters; without letters it is common.
    hb_script_t script = HB_SCRIPT_COMMON;
    for (const QChar c : line) {
        if (!isPlain(c)) {
            return std::nullopt;
        }
        if (c.script() == QChar::Script_Latin) {
            script = HB_SCRIPT_LATIN;
        }
    }
    if (!harfBuzz_->faceHasAll(line)) {
        return std::nullopt;
    }
    QList<QGlyphRun> runs = harfBuzz_->shape(line, script);
    if (runs.isEmpty()) {
        return std::nullopt;
    }
    return runs;
}

} // namespace platform
