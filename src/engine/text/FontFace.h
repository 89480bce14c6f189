#pragma once

// One loaded font face: HarfBuzz shapes text with it (kerning, ligatures, marks), FreeType draws its glyphs
// into the face's atlas at a fixed raster size, and the atlas's mipmaps serve smaller and larger text.
// Lengths are in ems (1 = the font size) with y up and the baseline at 0.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/GlyphAtlas.h"
#include "math/types/Rect.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace qzr::engine {

class Material;
class Texture2D;

struct ShapedGlyph {
    std::uint32_t glyph = 0;
    // The pen position of the glyph's origin.
    float x = 0.0F;
    float y = 0.0F;
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    // Where the pen ends: the width of the text.
    float advance = 0.0F;
};

// A glyph's image: its box relative to its origin and where it sits in the atlas.
struct GlyphImage {
    math::types::Rect box;  // in ems
    math::types::Rect uv;
    bool drawn = false;  // false for blank glyphs and when the atlas was full
};

class FontFace {
public:
    static constexpr std::int32_t RasterPixels = 48;
    static constexpr std::int32_t AtlasSize = 1024;
    // The shader texts draw with: the vertex colour times the atlas's coverage, blended.
    static constexpr const char* ShaderName = "UI/Text";

    // A FormatError when FreeType cannot read the file.
    FontFace(const std::string& file, int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& familyName() const { return _family; }
    float ascender() const { return _ascender; }
    float descender() const { return _descender; }
    float lineHeight() const { return _lineHeight; }

    ShapedText Shape(std::string_view utf8) const;
    // The glyph's image, drawn into the atlas on first use.
    const GlyphImage& Glyph(std::uint32_t glyph);
    // The atlas texture, current with every glyph drawn so far.
    const std::shared_ptr<Texture2D>& AtlasTexture() { return _atlas.texture(); }
    // The material every text of this face draws with (the text shader over the atlas), made on first use;
    // it goes with the face.
    const std::shared_ptr<Material>& TextMaterial();

private:
    FT_FaceRec_* _face = nullptr;
    hb_font_t* _font = nullptr;
    std::string _family;
    float _ascender = 0.8F;
    float _descender = -0.2F;
    float _lineHeight = 1.2F;
    GlyphAtlas _atlas{AtlasSize};
    std::shared_ptr<Material> _material;
    std::unordered_map<std::uint32_t, GlyphImage> _glyphs;
    bool _warnedFull = false;
};

}  // namespace qzr::engine
