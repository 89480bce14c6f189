/*
 * Packs images left to right on shelves stacked upwards. Add writes pixels and marks the texture
 * changed; texture() applies the pending changes, so it has to be called after the last Add and
 * before drawing. Places are never moved or freed, so a returned rectangle stays valid.
 */
#include "engine/text/GlyphAtlas.h"

#include "engine/render/Texture2D.h"
#include "math/types/Color32.h"

namespace qzr::engine {

GlyphAtlas::GlyphAtlas(std::int32_t size)
    : _size(size), _texture(std::make_shared<Texture2D>(size, size, true)) {
    // Transparent pixels are white as well, so filtering at a glyph's edge fades the alpha without
    // darkening the colour.
    std::vector<math::types::Color32> clear(static_cast<std::size_t>(size) * size,
                                            math::types::Color32(255, 255, 255, 0));
    _texture->SetPixels32(clear);
    _texture->setFilterMode(FilterMode::Trilinear);
    _texture->setWrapMode(TextureWrapMode::Clamp);
}

GlyphAtlas::~GlyphAtlas() = default;

std::optional<AtlasRect> GlyphAtlas::Add(std::int32_t width, std::int32_t height,
                                         std::span<const std::uint8_t> coverage, std::int32_t pitch) {
    if (width <= 0 || height <= 0) {
        return AtlasRect{0, 0, 0, 0};
    }
    // With size 16, images 3 wide and 2 high go to x 2 and 7; at 12 the third would need 17, so it
    // starts a shelf at y = 2 + 2 + 2 = 6.
    if (_shelfX + width + Padding > _size) {
        _shelfX = Padding;
        _shelfY += _shelfHeight + Padding;
        _shelfHeight = 0;
    }
    // The first test catches widths that no shelf can hold. A refusal concerns this image's size,
    // and a smaller one may still fit.
    if (width + 2 * Padding > _size || _shelfY + height + Padding > _size) {
        return std::nullopt;
    }
    const AtlasRect rect{_shelfX, _shelfY, width, height};
    _shelfX += width + Padding;
    _shelfHeight = std::max(_shelfHeight, height);
    // Atlas rows count from the bottom, bitmap rows from the top: the glyph's top row goes highest.
    for (std::int32_t row = 0; row < height; ++row) {
        const std::int32_t y = rect.y + height - 1 - row;
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint8_t alpha = coverage[static_cast<std::size_t>(row) * pitch + column];
            _texture->SetPixel(rect.x + column, y, math::types::Color32(255, 255, 255, alpha));
        }
    }
    _changed = true;
    return rect;
}

math::types::Rect GlyphAtlas::UvRect(const AtlasRect& rect) const {
    const float scale = 1.0F / static_cast<float>(_size);
    return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

const std::shared_ptr<Texture2D>& GlyphAtlas::texture() {
    if (_changed) {
        _texture->Apply(true);
        _changed = false;
    }
    return _texture;
}

}  // namespace qzr::engine
