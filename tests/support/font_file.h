#pragma once

// Metrics read straight from an installed font file with FreeType, for references that do not
// come from the program's own drawing or from the toolkit's font engine.

#include <QByteArray>
#include <QList>
#include <QString>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

namespace velmora_test {

// A glyph's outline box in font units, y up from the baseline.
struct GlyphBox {
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// The em in pixels at 96 dpi: fonts are sized to whole pixels, as the display's font mapping
// always has (28 pt is a 37-pixel em, not 37.33).
inline double pixelsPerEm(double points) {
    return std::round(points * 96.0 / 72.0);
}

// Whether any installed face maps the code point to a glyph.
inline bool anyInstalledFaceHas(char32_t codePoint) {
    const std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> wanted(FcCharSetCreate(),
                                                                         FcCharSetDestroy);
    FcCharSetAddChar(wanted.get(), codePoint);
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                          FcPatternDestroy);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FILE, nullptr), FcObjectSetDestroy);
    FcFontSet* found = FcFontList(nullptr, pattern.get(), objects.get());
    const bool any = found != nullptr && found->nfont > 0;
    if (found != nullptr) {
        FcFontSetDestroy(found);
    }
    return any;
}

class FontFile {
public:
    // The file fontconfig holds for exactly this family; throws when no installed face has it.
    explicit FontFile(const QString& family) : path_(fileOf(family)) {
        if (FT_Init_FreeType(&library_) != 0) {
            throw std::runtime_error("FreeType cannot start");
        }
        if (FT_New_Face(library_, path_.constData(), 0, &face_) != 0) {
            FT_Done_FreeType(library_);
            throw std::runtime_error("FreeType cannot read " + path_.toStdString());
        }
    }
    ~FontFile() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const QByteArray& path() const { return path_; }
    double unitsPerEm() const { return face_->units_per_EM; }

    // The ascent a line is laid out with: the typographic ascender when the face asks for it
    // (bit 7 of fsSelection, USE_TYPO_METRICS), otherwise the horizontal header's.
    double ascent() const {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        if (os2 != nullptr && (os2->fsSelection & (1U << 7U)) != 0) {
            return os2->sTypoAscender;
        }
        return face_->ascender;
    }

    bool hasGlyph(char32_t codePoint) const { return FT_Get_Char_Index(face_, codePoint) != 0; }

    GlyphBox glyphBox(char32_t codePoint) const {
        const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE) != 0) {
            throw std::runtime_error("no glyph for U+" + std::to_string(codePoint) + " in " +
                                     path_.toStdString());
        }
        const FT_Glyph_Metrics& m = face_->glyph->metrics;
        const double left = m.horiBearingX;
        const double top = m.horiBearingY;
        return {left, top - static_cast<double>(m.height), left + static_cast<double>(m.width),
                top};
    }

    // The box around every glyph of a text, laid side by side from its first glyph's origin
    // (x is only meaningful for the first glyph's left edge).
    GlyphBox textBox(const QString& text) const {
        GlyphBox box{};
        bool first = true;
        for (const char32_t c : text.toUcs4()) {
            if (c == U' ') {
                continue;
            }
            const GlyphBox glyph = glyphBox(c);
            if (first) {
                box = glyph;
                first = false;
            }
            box.yMin = std::min(box.yMin, glyph.yMin);
            box.yMax = std::max(box.yMax, glyph.yMax);
        }
        return box;
    }

private:
    static QByteArray fileOf(const QString& family) {
        const QByteArray name = family.toUtf8();
        const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                              FcPatternDestroy);
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(name.constData()));
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(
            FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
        FcChar8* file = nullptr;
        bool sameFamily = false;
        FcChar8* matched = nullptr;
        for (int i = 0;
             match && FcPatternGetString(match.get(), FC_FAMILY, i, &matched) == FcResultMatch;
             ++i) {
            sameFamily = sameFamily || QString::fromUtf8(reinterpret_cast<char*>(matched))
                                               .compare(family, Qt::CaseInsensitive) == 0;
        }
        if (!sameFamily || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
            throw std::runtime_error("no installed font file for the family " +
                                     family.toStdString());
        }
        return QByteArray(reinterpret_cast<const char*>(file));
    }

    QByteArray path_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

} // namespace velmora_test
