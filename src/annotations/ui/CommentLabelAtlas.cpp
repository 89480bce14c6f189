/*
 * Packs pictures in two passes, because a page's height is known only once its last row is placed.
 * The first pass gives out places from the top down and grows the page sizes; the second copies
 * the pixels upside down into buffers of those sizes and turns each Y to count from the bottom.
 * The buffers then move into textures. Places and pages share indices, so a place has meaning only
 * with the atlas that made it.
 */
#include "annotations/ui/CommentLabelAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Texture2D.h"
#include "math/types/Color32.h"

namespace qzr::annotations {

using math::types::Color32;
using math::types::Vector2;

namespace {

struct PageSize {
    int Width = 0;
    int Height = 0;
};

}  // namespace

CommentLabelAtlas CommentLabelAtlas::Pack(std::span<const QImage* const> pictures, int pageWidth) {
    CommentLabelAtlas atlas;
    const auto sizeOf = [](const QImage& picture) {
        return QSize(std::min(picture.width(), LargestSide), std::min(picture.height(), LargestSide));
    };
    int width = std::clamp(pageWidth, 1, LargestSide);
    for (const QImage* picture : pictures) {
        width = std::max(width, sizeOf(*picture).width());
    }
    // The places, with Y counted from the page's top until the page's height is known.
    std::vector<PageSize> pages;
    int x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    atlas._places.reserve(pictures.size());
    for (const QImage* picture : pictures) {
        const QSize size = sizeOf(*picture);
        if (size.isEmpty()) {
            // Keeps places in step with the pictures. Before the first page exists this names page
            // 0, which may never be made.
            atlas._places.push_back({pages.empty() ? 0 : pages.size() - 1, 0, 0, 0, 0});
            continue;
        }
        // The row break comes before the page check, which needs the new row's top. With width 4
        // and heights 5000, 5000, 3000, the second picture would start at 5001 and end at 10001,
        // over 8192, so it opens a page; the third ends at 8001 and stays there.
        if (!pages.empty() && x > 0 && x + size.width() > width) {
            rowTop += rowHeight + 1;
            x = 0;
            rowHeight = 0;
        }
        if (pages.empty() || rowTop + size.height() > LargestSide) {
            pages.emplace_back();
            x = 0;
            rowTop = 0;
            rowHeight = 0;
        }
        PageSize& page = pages.back();
        atlas._places.push_back({pages.size() - 1, x, rowTop, size.width(), size.height()});
        x += size.width() + 1;
        rowHeight = std::max(rowHeight, size.height());
        // x already counts the gap, so widths 30 and 20 give x = 52 and a page 51 wide: a page is
        // only as wide as its fullest row.
        page.Width = std::max(page.Width, x - 1);
        page.Height = std::max(page.Height, rowTop + size.height());
    }
    std::vector<std::vector<Color32>> pixels(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pixels[i].assign(static_cast<std::size_t>(pages[i].Width) * static_cast<std::size_t>(pages[i].Height),
                         Color32(0, 0, 0, 0));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        Place& place = atlas._places[i];
        if (place.Width == 0) {
            continue;
        }
        const PageSize& page = pages[place.Page];
        // The rows are copied as raw bytes below, so the picture must have the byte order of
        // Color32.
        const QImage image = pictures[i]->format() == QImage::Format_RGBA8888_Premultiplied
                                 ? *pictures[i]
                                 : pictures[i]->convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        // The texture counts its rows from the bottom.
        for (int row = 0; row < place.Height; ++row) {
            const int pageRow = page.Height - 1 - (place.Y + row);
            std::memcpy(&pixels[place.Page][static_cast<std::size_t>(pageRow) * page.Width + place.X],
                        image.constScanLine(row), static_cast<std::size_t>(place.Width) * sizeof(Color32));
        }
        // Only after the copy, which reads Y from the top. In a page 20 high, a picture 16 high at
        // the top fills rows 19 down to 4, and its Y becomes 4.
        place.Y = page.Height - place.Y - place.Height;
    }
    atlas._pages.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto texture = std::make_shared<engine::Texture2D>(
            pages[i].Width, pages[i].Height, std::move(pixels[i]), std::vector<std::vector<Color32>>{});
        texture->setFilterMode(engine::FilterMode::Point);
        texture->setWrapMode(engine::TextureWrapMode::Clamp);
        atlas._pages.push_back(std::move(texture));
    }
    return atlas;
}

// Coordinates lie on texel edges, not centres: X 31 and width 20 in a page 51 wide run from 31/51
// to 1.
Vector2 CommentLabelAtlas::LowerUV(const Place& place) const {
    const engine::Texture2D& page = *_pages.at(place.Page);
    return {static_cast<float>(place.X) / static_cast<float>(page.width()),
            static_cast<float>(place.Y) / static_cast<float>(page.height())};
}

Vector2 CommentLabelAtlas::UpperUV(const Place& place) const {
    const engine::Texture2D& page = *_pages.at(place.Page);
    return {static_cast<float>(place.X + place.Width) / static_cast<float>(page.width()),
            static_cast<float>(place.Y + place.Height) / static_cast<float>(page.height())};
}

}  // namespace qzr::annotations
