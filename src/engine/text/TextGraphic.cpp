/*
 * Builds a mesh with one textured quad per drawn glyph. Setters only store values and mark the
 * vertices dirty; the face is looked up when first needed, and OnPopulateMesh then shapes the
 * text, places the quads and brings the atlas up to date.
 */
#include "engine/text/TextGraphic.h"

#include <utility>

#include "engine/render/Material.h"

namespace qzr::engine {

using math::types::Color32;
using math::types::Rect;
using math::types::Vector2;

TextGraphic::TextGraphic(FontLibrary& fonts) : _fonts(fonts) {}

void TextGraphic::setText(std::string value) {
    if (value != _text) {
        _text = std::move(value);
        SetVerticesDirty();
    }
}

void TextGraphic::setFont(FontRequest value) {
    _request = std::move(value);
    // Dropping the face makes the next face() call match the new request and set that face's
    // material.
    _face.reset();
    SetVerticesDirty();
}

void TextGraphic::setFontSize(float value) {
    if (value != _fontSize) {
        _fontSize = value;
        SetVerticesDirty();
    }
}

void TextGraphic::setAlignment(TextAlignment value) {
    if (value != _alignment) {
        _alignment = value;
        SetVerticesDirty();
    }
}

const std::shared_ptr<FontFace>& TextGraphic::face() {
    if (!_face) {
        _face = _fonts.Get(_request);
        // Material and face change together, because the quads' texture coordinates hold only for
        // that face's atlas.
        setSharedMaterial(_face->TextMaterial());
    }
    return _face;
}

float TextGraphic::preferredWidth() {
    return face()->Shape(_text).advance * _fontSize;
}

Rect TextGraphic::TextBounds() {
    GetMesh();
    const auto& b = GetMesh().bounds();
    return Rect::MinMaxRect(b.min().x, b.min().y, b.max().x, b.max().y);
}

void TextGraphic::OnPopulateMesh(VertexHelper& vh) {
    FontFace& font = *face();
    const ShapedText shaped = font.Shape(_text);
    // In ems: an advance of 4 starts at 0, -2 or -4 for left, centre or right.
    const float start = _alignment == TextAlignment::Left     ? 0.0F
                        : _alignment == TextAlignment::Center ? -shaped.advance / 2.0F
                                                              : -shaped.advance;
    const Color32 colour = color();
    for (const ShapedGlyph& placed : shaped.glyphs) {
        const GlyphImage& image = font.Glyph(placed.glyph);
        // Later glyphs keep their places, since shaping already counted this one's advance.
        if (!image.drawn) {
            continue;
        }
        // Ems are summed before scaling: start -2, pen 0.5 and box 0.1 at size 10 give x0 = -14.
        const float x0 = (start + placed.x + image.box.x) * _fontSize;
        const float y0 = (placed.y + image.box.y) * _fontSize;
        const float x1 = x0 + image.box.width * _fontSize;
        const float y1 = y0 + image.box.height * _fontSize;
        const Rect& uv = image.uv;
        // Indices are relative to the vertices already there. The corners run bottom left, top
        // left, top right, bottom right, so both triangles wind clockwise with y up.
        const std::int32_t first = vh.currentVertCount();
        vh.AddVert({x0, y0}, colour, {uv.xMin(), uv.yMin()});
        vh.AddVert({x0, y1}, colour, {uv.xMin(), uv.yMax()});
        vh.AddVert({x1, y1}, colour, {uv.xMax(), uv.yMax()});
        vh.AddVert({x1, y0}, colour, {uv.xMax(), uv.yMin()});
        vh.AddTriangle(first, first + 1, first + 2);
        vh.AddTriangle(first, first + 2, first + 3);
    }
    // Glyphs drawn just now reach the device before the text is drawn.
    (void)font.AtlasTexture();
}

}  // namespace qzr::engine
