#include "platform/draw/line_shaper.h"

#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>

#include <hb-ot.h>
#include <hb.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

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
// shaped here with another scale, other advances, kerning or rounding than the text layout's
// shows it on these.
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

// What HarfBuzz reads of the face, through the toolkit's font engine: the tables, each read
// once, and the engine's advances, which the toolkit's shaping uses instead of the face's.
struct EngineFace {
    QRawFont rawFont;
    hb_font_t* tables = nullptr; // HarfBuzz's own reading of the character map
    QHash<hb_tag_t, hb_blob_t*> blobs;
    std::vector<hb_position_t> advances; // by glyph, once asked for
    static constexpr hb_position_t unknownAdvance = std::numeric_limits<hb_position_t>::min();
    // What a character is to the face: not looked at yet, plain and in the face (Latin or
    // common script), or anything else.
    enum Kind : std::uint8_t { unknown, latin, common, other };
    struct Character {
        Kind kind = unknown;
        hb_codepoint_t glyph = 0;
    };
    std::array<Character, 256> latin1;
    QHash<char16_t, Character> others;

    explicit EngineFace(const QRawFont& engine) : rawFont(engine) {}
    EngineFace(const EngineFace&) = delete;
    EngineFace& operator=(const EngineFace&) = delete;
    EngineFace(EngineFace&&) = delete;
    EngineFace& operator=(EngineFace&&) = delete;
    ~EngineFace() {
        for (hb_blob_t* blob : std::as_const(blobs)) {
            hb_blob_destroy(blob);
        }
    }

    hb_blob_t* table(hb_tag_t tag) {
        const auto known = blobs.constFind(tag);
        if (known != blobs.constEnd()) {
            return hb_blob_reference(*known);
        }
        const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                              static_cast<char>(tag >> 8), static_cast<char>(tag), '\0'};
        auto* bytes = new QByteArray(rawFont.fontTable(name));
        hb_blob_t* blob = hb_blob_create(bytes->constData(), static_cast<unsigned>(bytes->size()),
                                         HB_MEMORY_MODE_READONLY, bytes,
                                         [](void* data) { delete static_cast<QByteArray*>(data); });
        blobs.insert(tag, blob);
        return hb_blob_reference(blob);
    }

    hb_position_t advance(hb_codepoint_t glyph) {
        if (glyph >= advances.size()) {
            advances.resize(glyph + 1, unknownAdvance);
        }
        hb_position_t& known = advances[glyph];
        if (known == unknownAdvance) {
            const quint32 index = glyph;
            QPointF pixels;
            rawFont.advancesForGlyphIndexes(&index, &pixels, 1);
            known = toFixed(pixels.x());
        }
        return known;
    }

    const Character& character(QChar c) {
        if (c.unicode() < latin1.size()) {
            Character& known = latin1[c.unicode()];
            if (known.kind == unknown) {
                known = found(c);
            }
            return known;
        }
        const auto known = others.constFind(c.unicode());
        if (known != others.constEnd()) {
            return *known;
        }
        return *others.insert(c.unicode(), found(c));
    }

    // Plain, and in the face: the engine and HarfBuzz find the same glyph for it.
    Character found(QChar c) const {
        if (!isPlain(c)) {
            return {other, 0};
        }
        quint32 engineGlyph = 0;
        int glyphCount = 1;
        hb_codepoint_t glyph = 0;
        if (!rawFont.glyphIndexesForChars(&c, 1, &engineGlyph, &glyphCount) || glyphCount != 1 ||
            engineGlyph == 0 || !hb_font_get_nominal_glyph(tables, c.unicode(), &glyph) ||
            glyph != engineGlyph) {
            return {other, 0};
        }
        return {c.script() == QChar::Script_Latin ? latin : common, glyph};
    }

    // The glyph of a character met before; HarfBuzz's own character map for any other.
    bool nominalGlyph(hb_codepoint_t unicode, hb_codepoint_t* glyph) const {
        const Character* known = nullptr;
        if (unicode < latin1.size()) {
            known = &latin1[unicode];
        } else if (unicode <= 0xFFFF) {
            const auto found = others.constFind(static_cast<char16_t>(unicode));
            known = found == others.constEnd() ? nullptr : &*found;
        }
        if (known != nullptr && (known->kind == latin || known->kind == common)) {
            *glyph = known->glyph;
            return true;
        }
        return hb_font_get_nominal_glyph(tables, unicode, glyph);
    }
};

hb_blob_t* referenceTable(hb_face_t* /*face*/, hb_tag_t tag, void* engineFace) {
    return tag == 0 ? nullptr : static_cast<EngineFace*>(engineFace)->table(tag);
}

void horizontalAdvances(hb_font_t* /*font*/, void* engineFace, unsigned count,
                        const hb_codepoint_t* firstGlyph, unsigned glyphStride,
                        hb_position_t* firstAdvance, unsigned advanceStride, void* /*user*/) {
    auto* face = static_cast<EngineFace*>(engineFace);
    const auto* glyph = reinterpret_cast<const char*>(firstGlyph);
    auto* advance = reinterpret_cast<char*>(firstAdvance);
    for (unsigned i = 0; i < count; ++i, glyph += glyphStride, advance += advanceStride) {
        *reinterpret_cast<hb_position_t*>(advance) =
            face->advance(*reinterpret_cast<const hb_codepoint_t*>(glyph));
    }
}

hb_bool_t nominalGlyph(hb_font_t* /*font*/, void* engineFace, hb_codepoint_t unicode,
                       hb_codepoint_t* glyph, void* /*user*/) {
    return static_cast<const EngineFace*>(engineFace)->nominalGlyph(unicode, glyph);
}

unsigned nominalGlyphs(hb_font_t* /*font*/, void* engineFace, unsigned count,
                       const hb_codepoint_t* firstUnicode, unsigned unicodeStride,
                       hb_codepoint_t* firstGlyph, unsigned glyphStride, void* /*user*/) {
    const auto* face = static_cast<const EngineFace*>(engineFace);
    const auto* unicode = reinterpret_cast<const char*>(firstUnicode);
    auto* glyph = reinterpret_cast<char*>(firstGlyph);
    for (unsigned i = 0; i < count; ++i, unicode += unicodeStride, glyph += glyphStride) {
        if (!face->nominalGlyph(*reinterpret_cast<const hb_codepoint_t*>(unicode),
                                reinterpret_cast<hb_codepoint_t*>(glyph))) {
            return i;
        }
    }
    return count;
}

hb_position_t horizontalAdvance(hb_font_t* /*font*/, void* engineFace, hb_codepoint_t glyph,
                                void* /*user*/) {
    return static_cast<EngineFace*>(engineFace)->advance(glyph);
}

// Whether the face's glyph positioning has lookups that place glyphs by anchors (cursive and
// mark attachment, also inside extension lookups). An anchor may name a point of the glyph's
// outline, which the toolkit's engine reads from the outline and HarfBuzz's own functions do
// not, so such faces are left to the text layout. A table that cannot be read counts as having
// them.
bool positionsByAnchors(const QByteArray& gpos) {
    const auto word = [&gpos](qsizetype at) -> int {
        if (at < 0 || at + 2 > gpos.size()) {
            return -1;
        }
        return (static_cast<unsigned char>(gpos[at]) << 8) |
               static_cast<unsigned char>(gpos[at + 1]);
    };
    if (gpos.isEmpty()) {
        return false;
    }
    const int lookupList = word(8);
    const int lookupCount = word(lookupList);
    if (lookupList <= 0 || lookupCount < 0) {
        return true;
    }
    constexpr int cursive = 3;
    constexpr int markToMark = 6;
    constexpr int extension = 9;
    for (qsizetype i = 0; i < lookupCount; ++i) {
        const int lookupOffset = word(lookupList + 2 + 2 * i);
        if (lookupOffset < 0) {
            return true;
        }
        const qsizetype lookup = lookupList + lookupOffset;
        const int type = word(lookup);
        const int subtableCount = word(lookup + 4);
        if (type < 0 || subtableCount < 0) {
            return true;
        }
        if (type >= cursive && type <= markToMark) {
            return true;
        }
        if (type != extension) {
            continue;
        }
        for (qsizetype j = 0; j < subtableCount; ++j) {
            const int subtableOffset = word(lookup + 6 + 2 * j);
            const int extendedType = subtableOffset < 0 ? -1 : word(lookup + subtableOffset + 2);
            if (extendedType < 0 || (extendedType >= cursive && extendedType <= markToMark)) {
                return true;
            }
        }
    }
    return false;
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
    EngineFace engine;
    qreal baseline = 0;
    qreal height = 0;
    hb_face_t* face = nullptr;
    hb_font_t* tables = nullptr; // the face's own character map
    hb_font_funcs_t* engineMetrics = nullptr;
    hb_font_t* font = nullptr; // with the engine's advances
    hb_buffer_t* buffer = nullptr;
    hb_shape_plan_t* latinPlan = nullptr;
    hb_shape_plan_t* commonPlan = nullptr;
    explicit HarfBuzz(const QRawFont& rawFont) : engine(rawFont) {
        baseline = rawFont.ascent();
        height = rawFont.ascent() + rawFont.descent();
        face = hb_face_create_for_tables(referenceTable, &engine, nullptr);
        hb_face_set_upem(face, static_cast<unsigned>(rawFont.unitsPerEm()));
        tables = hb_font_create(face);
        hb_ot_font_set_funcs(tables);
        // Scaled as the toolkit scales its fonts: the pixel size in 1/64 pixel, y pointing down.
        const hb_position_t scale = toFixed(rawFont.pixelSize());
        hb_font_set_scale(tables, scale, -scale);
        const auto ppem = static_cast<unsigned>(rawFont.pixelSize());
        hb_font_set_ppem(tables, ppem, ppem);
        engine.tables = tables;
        font = hb_font_create_sub_font(tables);
        engineMetrics = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advances_func(engineMetrics, horizontalAdvances, nullptr,
                                                nullptr);
        hb_font_funcs_set_glyph_h_advance_func(engineMetrics, horizontalAdvance, nullptr, nullptr);
        hb_font_funcs_set_nominal_glyphs_func(engineMetrics, nominalGlyphs, nullptr, nullptr);
        hb_font_funcs_set_nominal_glyph_func(engineMetrics, nominalGlyph, nullptr, nullptr);
        hb_font_funcs_make_immutable(engineMetrics);
        hb_font_set_funcs(font, engineMetrics, &engine, nullptr);
        buffer = hb_buffer_create();
        latinPlan = plan(HB_SCRIPT_LATIN);
        commonPlan = plan(HB_SCRIPT_COMMON);
    }
    HarfBuzz(const HarfBuzz&) = delete;
    HarfBuzz& operator=(const HarfBuzz&) = delete;
    HarfBuzz(HarfBuzz&&) = delete;
    HarfBuzz& operator=(HarfBuzz&&) = delete;
    ~HarfBuzz() {
        hb_shape_plan_destroy(commonPlan);
        hb_shape_plan_destroy(latinPlan);
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_font_funcs_destroy(engineMetrics);
        hb_font_destroy(tables);
        hb_face_destroy(face);
    }

    static hb_segment_properties_t properties(hb_script_t script) {
        hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
        properties.direction = HB_DIRECTION_LTR;
        properties.script = script;
        properties.language = hb_language_get_default();
        return properties;
    }
    static constexpr hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START,
                                          HB_FEATURE_GLOBAL_END};

    // The toolkit's plan: its shapers, its features. The graphite shaper takes only faces with
    // a Silf table; left out for the others, it does not look for that table on every line.
    hb_shape_plan_t* plan(hb_script_t script) {
        static const char* const allShapers[] = {"graphite2", "ot", "fallback", nullptr};
        static const char* const openTypeShapers[] = {"ot", "fallback", nullptr};
        hb_blob_t* silf = hb_face_reference_table(face, HB_TAG('S', 'i', 'l', 'f'));
        const bool graphite = hb_blob_get_length(silf) > 0;
        hb_blob_destroy(silf);
        const hb_segment_properties_t segment = properties(script);
        return hb_shape_plan_create_cached2(face, &segment, &kerning, 1, nullptr, 0,
                                            graphite ? allShapers : openTypeShapers);
    }

    QList<QGlyphRun> shape(const QString& line, bool letters) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.utf16()),
                            static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
        const hb_segment_properties_t segment =
            properties(letters ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON);
        hb_buffer_set_segment_properties(buffer, &segment);
        hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_DEFAULT);
        if (!hb_shape_plan_execute(letters ? latinPlan : commonPlan, font, buffer, &kerning, 1)) {
            return {};
        }
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, nullptr);
        QList<quint32> glyphs(count);
        QList<QPointF> positions(count);
        quint32* glyph = glyphs.data();
        QPointF* position = positions.data();
        hb_position_t x = 0;
        hb_position_t lowest = count == 0 ? 0 : places[0].y_offset;
        hb_position_t highest = lowest;
        for (unsigned i = 0; i < count; ++i) {
            glyph[i] = infos[i].codepoint;
            position[i] = QPointF(fromFixed(x + places[i].x_offset),
                                  fromFixed(places[i].y_offset) + baseline);
            lowest = std::min(lowest, places[i].y_offset);
            highest = std::max(highest, places[i].y_offset);
            x += places[i].x_advance;
        }
        const qreal top = fromFixed(lowest) + baseline;
        const qreal bottom = fromFixed(highest) + baseline;
        QGlyphRun run;
        run.setRawFont(engine.rawFont);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setBoundingRect(QRectF(0.0, top - baseline, fromFixed(x), bottom + height - top));
        return {run};
    }

    // The line shaped, when it is plain and all in the face.
    std::optional<QList<QGlyphRun>> shapePlain(const QString& line) {
        // The text layout gives a line the script of its letters; without letters, common.
        bool letters = false;
        for (const QChar c : line) {
            const EngineFace::Kind kind = engine.character(c).kind;
            if (kind == EngineFace::other) {
                return std::nullopt;
            }
            letters = letters || kind == EngineFace::latin;
        }
        QList<QGlyphRun> runs = shape(line, letters);
        if (runs.isEmpty()) {
            return std::nullopt;
        }
        return runs;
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
    // Anchors aside (see positionsByAnchors), tracking (an AAT trak table) follows the point
    // size, which the toolkit passes on to HarfBuzz and a font engine does not tell.
    const QRawFont& face = expected.front().rawFont();
    if (positionsByAnchors(face.fontTable("GPOS")) || !face.fontTable("trak").isEmpty()) {
        return;
    }
    auto harfBuzz = std::make_unique<HarfBuzz>(face);
    const std::optional<QList<QGlyphRun>> shaped = harfBuzz->shapePlain(probe);
    if (shaped && sameRuns(*shaped, expected)) {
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
    return harfBuzz_->shapePlain(line);
}

} // namespace platform
