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

}  // namespace
}  // namespace qzr::engine
