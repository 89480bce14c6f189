#pragma once

// The pictures of the comment labels packed into few textures of the view, so that the labels are drawn
// in a draw call a texture instead of one a label. Pictures go in rows, left to right, in the order they
// are given, a texel apart; a page is as wide as the widest picture or the page width, whichever is wider,
// and as tall as its rows; a picture that does not fit below the page's last row starts a new page. The
// pages are sampled pixel for pixel, so a picture placed on whole pixels shows exactly as it was drawn.

#include <QImage>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::engine {
class Texture2D;
}  // namespace qzr::engine

namespace qzr::annotations {

class CommentLabelAtlas {
public:
    // The largest side of a page; a larger picture is cut to it (right and bottom).
    static constexpr int LargestSide = 8192;
    static constexpr int PageWidth = 2048;

    // Where a picture lies in its page, in texels; Y counts from the page's bottom row (the texture's first
    // row) to the picture's bottom row.
    struct Place {
        std::size_t Page = 0;
        int X = 0;
        int Y = 0;
        int Width = 0;
        int Height = 0;
    };

    // Packs the pictures (any format; drawn premultiplied), one place each in their order; an empty
    // picture gets an empty place on the current page.
    static CommentLabelAtlas Pack(std::span<const QImage* const> pictures, int pageWidth = PageWidth);

    const std::vector<std::shared_ptr<engine::Texture2D>>& Pages() const { return _pages; }
    const std::vector<Place>& Places() const { return _places; }
    // The texture coordinates of a place's bottom-left and top-right corners.
    math::types::Vector2 LowerUV(const Place& place) const;
    math::types::Vector2 UpperUV(const Place& place) const;

private:
    std::vector<std::shared_ptr<engine::Texture2D>> _pages;
    std::vector<Place> _places;
};

}  // namespace qzr::annotations
