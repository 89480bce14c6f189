/*
 * Turns text into positioned glyphs, and glyph numbers into images packed in an atlas. The
 * constructor opens the face, fixes its raster size and wraps it for HarfBuzz. The numbers Shape
 * returns are those Glyph takes; Glyph rasterises each number once and remembers the outcome.
 * Shaping and rasterising work on the same FreeType face, so their calls must not overlap.
 */
#include "engine/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <mutex>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"

namespace qzr::engine {

namespace {

// One FreeType library for the program; faces are only used from the main thread.
FT_Library Library() {
    // A throw leaves the static uninitialised, so the next call tries to start FreeType again.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            throw base::NotSupportedError("FreeType could not start.");
        }
        return made;
    }();
    return library;
}

constexpr float kFixed = 64.0F;  // FreeType's 26.6 fixed point

}  // namespace

FontFace::FontFace(const std::string& file, int index) {
    if (FT_New_Face(Library(), file.c_str(), index, &_face) != 0) {
        throw base::FormatError("The font file '" + file + "' cannot be read.");
    }
    // Width 0 means the same as the height. The size must be set before the HarfBuzz font is made,
    // because that takes its scale from the face's current size.
    FT_Set_Pixel_Sizes(_face, 0, RasterPixels);
    _font = hb_ft_font_create_referenced(_face);
    // Glyph loads without hinting too; with different flags the advances would not fit the drawn
    // shapes.
    hb_ft_font_set_load_flags(_font, FT_LOAD_NO_HINTING);
    _family = _face->family_name != nullptr ? _face->family_name : "";
    // One em is 48 * 64 = 3072 units, so an ascender of 2816 units (44 pixels) becomes about
    // 0.917.
    const float em = static_cast<float>(RasterPixels) * kFixed;
    const FT_Size_Metrics& metrics = _face->size->metrics;
    _ascender = static_cast<float>(metrics.ascender) / em;
    _descender = static_cast<float>(metrics.descender) / em;
    _lineHeight = static_cast<float>(metrics.height) / em;
}

FontFace::~FontFace() {
    hb_font_destroy(_font);  // releases its reference to the face
    // The HarfBuzz font held a counted reference of its own, so the face is freed only when both
    // are given up.
    FT_Done_Face(_face);
}

ShapedText FontFace::Shape(std::string_view utf8) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    // The whole string gets one script and one direction, guessed from its characters, and is
    // shaped as a single run.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(_font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const float em = static_cast<float>(RasterPixels) * kFixed;
    ShapedText shaped;
    shaped.glyphs.reserve(count);
    float x = 0.0F;
    float y = 0.0F;
    // Advances move the pen for what follows, while offsets shift just the one glyph. Two glyphs
    // with advances of 1536 and 768 units start at 0 and 0.5 and end the text at 0.75.
    for (unsigned int i = 0; i < count; ++i) {
        // After shaping, codepoint holds the glyph's index in the face and no longer a character.
        shaped.glyphs.push_back(ShapedGlyph{infos[i].codepoint,
                                            x + static_cast<float>(positions[i].x_offset) / em,
                                            y + static_cast<float>(positions[i].y_offset) / em});
        x += static_cast<float>(positions[i].x_advance) / em;
        y += static_cast<float>(positions[i].y_advance) / em;
    }
    shaped.advance = x;
    hb_buffer_destroy(buffer);
    return shaped;
}

// The reference stays good while further glyphs are added, since an unordered_map does not move
// its elements when it grows.
const GlyphImage& FontFace::Glyph(std::uint32_t glyph) {
    if (const auto found = _glyphs.find(glyph); found != _glyphs.end()) {
        return found->second;
    }
    GlyphImage image;
    if (FT_Load_Glyph(_face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
        const FT_GlyphSlot slot = _face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const auto width = static_cast<std::int32_t>(bitmap.width);
        const auto height = static_cast<std::int32_t>(bitmap.rows);
        // Blank glyphs such as the space have no pixels. A positive pitch means the top row comes
        // first, the order the atlas expects.
        if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0) {
            const std::span<const std::uint8_t> coverage(bitmap.buffer,
                                                         static_cast<std::size_t>(bitmap.pitch) * height);
            if (const auto rect = _atlas.Add(width, height, coverage, bitmap.pitch)) {
                const float px = 1.0F / static_cast<float>(RasterPixels);
                // bitmap_top measures from the baseline up to the top edge, so the bottom edge
                // lies a height lower: top 34 and height 36 give -2 pixels, or about -0.042 em.
                image.box = math::types::Rect(static_cast<float>(slot->bitmap_left) * px,
                                              static_cast<float>(slot->bitmap_top - height) * px, width * px,
                                              height * px);
                image.uv = _atlas.UvRect(*rect);
                image.drawn = true;
            } else if (!_warnedFull) {
                _warnedFull = true;
                core::Logger().LogWarning("The glyph atlas of the font '" + _family +
                                          "' is full; further characters of it are not drawn.");
            }
        }
    }
    // Undrawn outcomes are kept as well, so a glyph that found no room is not rasterised again and
    // stays undrawn for this face.
    return _glyphs.emplace(glyph, image).first->second;
}

const std::shared_ptr<Material>& FontFace::TextMaterial() {
    if (!_material) {
        _material = std::make_shared<Material>(ShaderLibrary::Get(ShaderName));
        // The atlas keeps one texture object for life, so setting it once also covers glyphs added
        // later.
        _material->setMainTexture(_atlas.texture());
    }
    return _material;
}

}  // namespace qzr::engine
