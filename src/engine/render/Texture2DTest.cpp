#include "shared/images/ImageCodec.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <vector>

#include "base/Errors.h"
#include "engine/render/Texture2D.h"

namespace qzr::engine {
namespace {

using math::types::Color32;

TEST(ImageCodecTest, PngRoundTripKeepsPixelsAndRowOrder) {
    Texture2D texture(3, 2, false);
    texture.SetPixel(0, 0, Color32(255, 0, 0, 255));  // bottom left
    texture.SetPixel(2, 1, Color32(0, 0, 255, 128));  // top right, half transparent
    const auto png = texture.EncodeToPNG();
    ASSERT_TRUE(shared::ImageCodec::IsPng(png));
    const shared::Image image = shared::ImageCodec::Decode(png);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // The file's first row is the picture's top.
    EXPECT_EQ(image.rgba[2 * 4 + 2], 255);
    EXPECT_EQ(image.rgba[2 * 4 + 3], 128);
    EXPECT_EQ(image.rgba[3 * 4 * 1 + 0], 255);

    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(png));
    EXPECT_EQ(loaded.width(), 3);
    EXPECT_EQ(loaded.GetPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(loaded.GetPixel32(2, 1), Color32(0, 0, 255, 128));
    EXPECT_EQ(loaded.mipmapCount(), 2);
}

TEST(ImageCodecTest, JpegDecodesAndDamagedOrForeignBytesAreRefused) {
    // An 8 × 8 grey JPEG made by the JPEG library itself.
    std::vector<std::uint8_t> grey(8 * 8 * 3, 128);
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(encoder, grey.data(), 8, 0, 8, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
    std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    const shared::Image image = shared::ImageCodec::Decode(bytes);
    EXPECT_EQ(image.width, 8);
    EXPECT_NEAR(image.rgba[0], 128, 2);
    EXPECT_EQ(image.rgba[3], 255);

    Texture2D texture(2, 2);
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_FALSE(texture.LoadImage(text));
    EXPECT_EQ(texture.width(), 2);  // kept
    auto png = Texture2D(4, 4).EncodeToPNG();
    png.resize(png.size() / 2);  // cut off
    EXPECT_THROW(shared::ImageCodec::Decode(png), base::FormatError);
    bytes.resize(40);
    EXPECT_THROW(shared::ImageCodec::Decode(bytes), base::FormatError);
}

TEST(Texture2DTest, MipmapLevelIsTheRoundedMeanOfEachBlock) {
    struct Case {
        std::int32_t width;
        std::int32_t height;
        std::vector<Color32> pixels;
        std::vector<Color32> half;
    };
    const Color32 black(0, 0, 0, 0);
    const Color32 white(255, 255, 255, 255);
    const std::vector<Case> cases = {
        // Two by two: one pixel, the mean rounded half up.
        {2, 2, {black, white, white, Color32(1, 2, 3, 4)}, {Color32(128, 128, 128, 129)}},
        // A row: neighbours along the row.
        {4, 1, {black, white, white, white}, {Color32(128, 128, 128, 128), white}},
        // A column: neighbours along the column.
        {1, 2, {Color32(10, 20, 30, 40), Color32(20, 40, 60, 80)}, {Color32(15, 30, 45, 60)}},
        // An odd side: the last column is left out, as the level is half the size rounded down.
        {3, 2, {black, black, white, black, black, white}, {black}},
        // Rows stay in order: the bottom row's block gives the bottom pixel.
        {2, 4, {white, white, white, white, black, black, black, black}, {white, black}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texture2D::HalveForMipmap(c.pixels, c.width, c.height), c.half)
            << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace qzr::engine
