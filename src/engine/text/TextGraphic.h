#pragma once

// A line of text drawn from a font's glyph atlas, in the 2D views (on a canvas) and in the 3D view alike:
// the object's origin is on the baseline, where the alignment puts the start, the centre or the end of the
// text; an em is `fontSize` units of the object's space, y up. Its face comes from the font library it is
// made with, which outlives it.

#include <memory>
#include <string>

#include "engine/text/FontFace.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui2d/MeshGraphic.h"
#include "math/types/Rect.h"

namespace qzr::engine {

enum class TextAlignment { Left, Center, Right };

class TextGraphic : public MeshGraphic {
public:
    // The shader every text draws with: the vertex colour times the atlas's coverage, blended.
    static constexpr const char* ShaderName = FontFace::ShaderName;

    explicit TextGraphic(FontLibrary& fonts);

    const std::string& text() const { return _text; }
    void setText(std::string value);
    const FontRequest& font() const { return _request; }
    void setFont(FontRequest value);
    float fontSize() const { return _fontSize; }
    void setFontSize(float value);
    TextAlignment alignment() const { return _alignment; }
    void setAlignment(TextAlignment value);

    // The face the request matched (in the library the text was made with).
    const std::shared_ptr<FontFace>& face();
    FontLibrary& fonts() const { return _fonts; }
    // The text's advance at its size.
    float preferredWidth();
    // The box the glyphs cover, in the object's space.
    math::types::Rect TextBounds();

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    FontLibrary& _fonts;
    std::string _text;
    FontRequest _request{"sans-serif", false, false};
    float _fontSize = 14.0F;
    TextAlignment _alignment = TextAlignment::Left;
    std::shared_ptr<FontFace> _face;
};

}  // namespace qzr::engine
