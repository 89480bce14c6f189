// The atlas of the comment label pictures: every picture lies whole in its page, texel for texel, apart
// from every other one, at the texture coordinates the atlas gives for it, in pages no larger than a
// texture may be, filled in the order of the pictures.

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "annotations/ui/CommentLabelAtlas.h"
#include "engine/render/Texture2D.h"

namespace qzr::annotations {
namespace {

// A picture whose every pixel is different from those of the others (and partly transparent).
QImage Picture(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Clears every third diagonal, shifted by the seed, so that transparent texels are
            // compared too. Alpha is only 0 or 255, so the colours need no multiplying for the
            // premultiplied format.
            const int alpha = (x + y + seed) % 3 == 0 ? 0 : 255;
            picture.setPixel(
                x, y, alpha == 0 ? 0u : qRgba((x * 7 + seed * 31) % 256, (y * 13) % 256, seed % 256, 255));
        }
    }
    return picture;
}

// Checks each picture against its place in the atlas: its pixels (rows from the top) in the page's rows
// from the bottom, texture coordinates on the place's edges, and no two places overlapping.
void ExpectPicturesInPlace(const CommentLabelAtlas& atlas, const std::vector<QImage>& pictures,
                           const std::string& what) {
    // A failed ASSERT leaves only this helper; the caller goes on with its next case.
    ASSERT_EQ(atlas.Places().size(), pictures.size()) << what;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const CommentLabelAtlas::Place& place = atlas.Places()[i];
        const QImage& picture = pictures[i];
        ASSERT_EQ(place.Width, std::min(picture.width(), CommentLabelAtlas::LargestSide)) << what << " " << i;
        ASSERT_EQ(place.Height, std::min(picture.height(), CommentLabelAtlas::LargestSide))
            << what << " " << i;
        // Must precede the page lookup, since an empty place may name a page that does not exist.
        if (place.Width == 0 || place.Height == 0) {
            continue;
        }
        ASSERT_LT(place.Page, atlas.Pages().size()) << what << " " << i;
        const engine::Texture2D& page = *atlas.Pages()[place.Page];
        ASSERT_LE(page.width(), CommentLabelAtlas::LargestSide) << what;
        ASSERT_LE(page.height(), CommentLabelAtlas::LargestSide) << what;
        ASSERT_GE(place.X, 0);
        ASSERT_GE(place.Y, 0);
        ASSERT_LE(place.X + place.Width, page.width()) << what << " " << i;
        ASSERT_LE(place.Y + place.Height, page.height()) << what << " " << i;
        const QImage expected = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        // Wrong pixels are counted and reported once a picture, not one failure for each pixel.
        int wrong = 0;
        for (int y = 0; y < place.Height; ++y) {
            for (int x = 0; x < place.Width; ++x) {
                const QRgb want = expected.pixel(x, y);
                // The picture's top row is the place's highest page row: with Y 4 and height 16, y
                // = 0 reads row 19 and y = 15 reads row 4.
                const auto got = page.GetPixel32(place.X + x, place.Y + place.Height - 1 - y);
                wrong += (got.r != qRed(want) || got.g != qGreen(want) || got.b != qBlue(want) ||
                          got.a != qAlpha(want))
                             ? 1
                             : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": picture " << i;
        const auto lower = atlas.LowerUV(place);
        const auto upper = atlas.UpperUV(place);
        // Multiplying back by the page size must give the place's edges in texels; the float
        // comparison allows for the rounding of the division.
        EXPECT_FLOAT_EQ(lower.x * static_cast<float>(page.width()), static_cast<float>(place.X)) << what;
        EXPECT_FLOAT_EQ(lower.y * static_cast<float>(page.height()), static_cast<float>(place.Y)) << what;
        EXPECT_FLOAT_EQ(upper.x * static_cast<float>(page.width()), static_cast<float>(place.X + place.Width))
            << what;
        EXPECT_FLOAT_EQ(upper.y * static_cast<float>(page.height()),
                        static_cast<float>(place.Y + place.Height))
            << what;
        // Looking only at earlier places checks each pair once. Two places are apart when one ends
        // at or before the other's start on either axis: a picture 67 wide at X 0 is clear of one
        // at X 68.
        for (std::size_t j = 0; j < i; ++j) {
            const CommentLabelAtlas::Place& other = atlas.Places()[j];
            const bool apart = other.Page != place.Page || other.Width == 0 ||
                               other.X + other.Width <= place.X || place.X + place.Width <= other.X ||
                               other.Y + other.Height <= place.Y || place.Y + place.Height <= other.Y;
            EXPECT_TRUE(apart) << what << ": pictures " << j << " and " << i << " overlap";
        }
        if (i > 0) {
            // An empty place carries the page that was current, so it does not break the order for
            // the picture after it.
            EXPECT_GE(place.Page, atlas.Places()[i - 1].Page) << what << ": pages are filled in order";
        }
    }
}

TEST(CommentLabelAtlasUiTest, EveryPictureLiesWholeInItsPageAtItsTextureCoordinates) {
    struct Case {
        const char* What;
        std::vector<QSize> Sizes;
        // The width asked of Pack, which a wider picture overrides.
        int PageWidth;
        std::size_t Pages;
    };
    // In the first case 67 and 40 fill the top row up to 108 of 128; 90 would reach 199, so a row
    // starts at 17, and the second 67 starts one at 38, all in one page. In the second, the
    // picture 300 wide sets the row width, and each picture gets a row of its own, at 0, 11 and
    // 24. The last case asks for a height of 8202 and gets 8192.
    const Case cases[] = {
        {"labels in rows of one page", {{67, 16}, {40, 16}, {90, 20}, {3, 1}, {67, 32}, {12, 16}}, 128, 1},
        {"a picture wider than the page widens it", {{30, 10}, {300, 12}, {30, 10}}, 64, 1},
        {"an empty picture takes no room", {{20, 10}, {0, 0}, {20, 10}}, 64, 1},
        {"a page as tall as a texture may be, then the next", {{4, 5000}, {4, 5000}, {4, 3000}}, 4, 2},
        {"a picture taller than a texture may be is cut", {{3, CommentLabelAtlas::LargestSide + 10}}, 64, 1},
    };
    for (const Case& c : cases) {
        std::vector<QImage> pictures;
        for (const QSize& size : c.Sizes) {
            // The seed is the picture's position plus one. It is also the blue value of the opaque
            // pixels, so a picture copied to another's place shows as wrong.
            pictures.push_back(
                size.isEmpty() ? QImage()
                               : Picture(size.width(), size.height(), static_cast<int>(pictures.size()) + 1));
        }
        // Pointers are taken only once the vector is full, because growing it would move the
        // images they point to.
        std::vector<const QImage*> given;
        for (const QImage& picture : pictures) {
            given.push_back(&picture);
        }
        const CommentLabelAtlas atlas = CommentLabelAtlas::Pack(given, c.PageWidth);
        EXPECT_EQ(atlas.Pages().size(), c.Pages) << c.What;
        ExpectPicturesInPlace(atlas, pictures, c.What);
    }
}

TEST(CommentLabelAtlasUiTest, NoPicturesMakeNoPage) {
    // A page is opened by the first picture that has a size, so no pictures must leave no blank
    // texture behind.
    const CommentLabelAtlas atlas = CommentLabelAtlas::Pack({});
    EXPECT_TRUE(atlas.Pages().empty());
    EXPECT_TRUE(atlas.Places().empty());
}

}  // namespace
}  // namespace qzr::annotations
