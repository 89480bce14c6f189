#pragma once

// Glyph images packed into one texture in rows (shelves), each glyph with a transparent border so that
// filtering never bleeds a neighbour in. The texture is white; its alpha is the glyph coverage.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "math/types/Rect.h"

namespace qzr::engine {

class Texture2D;

struct AtlasRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class GlyphAtlas {
public:
    static constexpr std::int32_t Padding = 2;

    explicit GlyphAtlas(std::int32_t size);
    ~GlyphAtlas();

    // Copies a coverage image (rows top first, `pitch` bytes apart) in; none when the atlas is full.
    std::optional<AtlasRect> Add(std::int32_t width, std::int32_t height,
                                 std::span<const std::uint8_t> coverage, std::int32_t pitch);
    // The rectangle's texture coordinates (0 to 1, y up, as the texture counts rows from the bottom).
    math::types::Rect UvRect(const AtlasRect& rect) const;

    // The texture, uploaded again once glyphs were added since the last call.
    const std::shared_ptr<Texture2D>& texture();
    std::int32_t size() const { return _size; }

private:
    std::int32_t _size;
    std::shared_ptr<Texture2D> _texture;
    std::int32_t _shelfX = Padding;
    std::int32_t _shelfY = Padding;
    std::int32_t _shelfHeight = 0;
    bool _changed = true;
};

}  // namespace qzr::engine
