#include "shared/images/ImageCodec.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::shared {
namespace {

Image Gradient(std::int32_t width, std::int32_t height) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        image.rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : (i / 4) % 251);
    }
    return image;
}

TEST(SharedImageCodecTest, SizesComeFromTheHeaderAndLimitsApplyBeforeDecoding) {
    const auto wide = ImageCodec::EncodePng(Gradient(20000, 1));
    std::int32_t width = 0;
    std::int32_t height = 0;
    ImageCodec::ReadSize(wide, width, height);
    EXPECT_EQ(width, 20000);
    EXPECT_EQ(height, 1);
    EXPECT_THROW(ImageCodec::Decode(wide), base::FormatError);  // wider than a texture may be
    EXPECT_EQ(ImageCodec::Decode(wide, ImageLimits{65535, 1 << 20}).rgba, Gradient(20000, 1).rgba);
    EXPECT_THROW(ImageCodec::Decode(wide, ImageLimits{65535, 10000}), base::FormatError);

    const auto jpeg = ImageCodec::EncodeJpeg(Gradient(64, 48), 95);
    ASSERT_TRUE(ImageCodec::IsJpeg(jpeg));
    ImageCodec::ReadSize(jpeg, width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_THROW(ImageCodec::Decode(jpeg, ImageLimits{32, 1 << 20}), base::FormatError);
    EXPECT_THROW(ImageCodec::ReadSize(std::vector<std::uint8_t>{'G', 'I', 'F'}, width, height),
                 base::FormatError);
}

TEST(SharedImageCodecTest, AJpegWithoutItsEndStillDecodes) {
    auto jpeg = ImageCodec::EncodeJpeg(Gradient(64, 64), 90);
    jpeg.resize(jpeg.size() - 2);  // the end-of-image marker
    const Image image = ImageCodec::Decode(jpeg);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.rgba[3], 255);
}

}  // namespace
}  // namespace qzr::shared
