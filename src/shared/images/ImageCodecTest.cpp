#include "shared/images/ImageCodec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "testing/base/PeakMemory.h"

namespace qzr::shared {
namespace {

// A picture of noise (each byte its own, alpha too), which deflate cannot shrink.
Image Noise(std::int32_t width, std::int32_t height) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : image.rgba) {
        state = state * 1664525U + 1013904223U;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

// The picture as an interlaced PNG written by libpng itself: RGBA, or RGB without the alpha channel.
std::vector<std::uint8_t> InterlacedPng(const Image& image, bool alpha) {
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the picture";
        return {};
    }
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!alpha) {
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(image.rgba.data()) + y * static_cast<std::size_t>(image.width) * 4;
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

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

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
    }
}

TEST(SharedImageCodecTest, AClaimedSizeTheDataCannotHoldIsRefusedBeforeItIsKept) {
    // A PNG of a few hundred bytes whose header claims 16384 × 16384, its checksum mended: the pixels were
    // once made before reading them, 1.2 GB.
    auto png = ImageCodec::EncodePng(Gradient(16, 16));
    PutBigEndian(png, 16, 16384, 4);
    PutBigEndian(png, 20, 16384, 4);
    PutBigEndian(png, 29, Crc32(png.data() + 12, 17), 4);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ImageCodec::ReadSize(png, width, height);
    ASSERT_EQ(width, 16384);
    // A JPEG of 64 × 64 whose frame claims 16384 × 16384: it once decoded past the warning into a
    // picture of 1 GB, mostly grey.
    auto jpeg = ImageCodec::EncodeJpeg(Gradient(64, 64), 90);
    std::size_t frame = 2;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) {
        ++frame;
    }
    ASSERT_LT(frame + 9, jpeg.size());
    PutBigEndian(jpeg, frame + 5, 16384, 2);
    PutBigEndian(jpeg, frame + 7, 16384, 2);
    for (const auto* bytes : {&png, &jpeg}) {
        try {
            ImageCodec::Decode(*bytes);
            ADD_FAILURE() << "a picture of 1 GB was made from " << bytes->size() << " bytes";
        } catch (const base::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find("16384 x 16384 is more than its"), std::string::npos)
                << error.what();
        }
    }
    // What its data can hold still decodes.
    EXPECT_EQ(ImageCodec::Decode(ImageCodec::EncodePng(Gradient(512, 512))).rgba, Gradient(512, 512).rgba);
}

TEST(SharedImageCodecTest, AJpegWithoutItsEndStillDecodes) {
    auto jpeg = ImageCodec::EncodeJpeg(Gradient(64, 64), 90);
    jpeg.resize(jpeg.size() - 2);  // the end-of-image marker
    const Image image = ImageCodec::Decode(jpeg);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.rgba[3], 255);
}

// Baseline files as our encoder writes them, and progressive ones (whose scans each refine the whole
// picture), whole and cut short.
TEST(SharedImageCodecTest, AJpegDecodesAsTurboJpegDecodesIt) {
    const Image gradient = Gradient(301, 199);
    const auto progressive = [&gradient](int quality) {
        tjhandle handle = tjInitCompress();
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        EXPECT_EQ(tjCompress2(handle, gradient.rgba.data(), gradient.width, 0, gradient.height, TJPF_RGBA,
                              &buffer, &size, TJSAMP_420, quality, TJFLAG_PROGRESSIVE),
                  0);
        std::vector<std::uint8_t> bytes(buffer, buffer + size);
        tjFree(buffer);
        tjDestroy(handle);
        return bytes;
    };
    auto cut = progressive(90);
    cut.resize(cut.size() * 2 / 3);
    for (const auto& jpeg :
         {ImageCodec::EncodeJpeg(gradient, 50), ImageCodec::EncodeJpeg(gradient, 95), progressive(90), cut}) {
        tjhandle handle = tjInitDecompress();
        ASSERT_NE(handle, nullptr);
        std::vector<std::uint8_t> theirs(301 * 199 * 4);
        // A warning (the cut file's end) is no failure.
        const bool failed = tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                          theirs.data(), 301, 0, 199, TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
                            tjGetErrorCode(handle) == TJERR_FATAL;
        ASSERT_FALSE(failed) << tjGetErrorStr2(handle);
        tjDestroy(handle);
        const Image ours = ImageCodec::Decode(jpeg);
        EXPECT_EQ(ours.width, 301);
        EXPECT_EQ(ours.height, 199);
        EXPECT_TRUE(ours.rgba == theirs) << jpeg.size();
    }
}

// A picture is kept only as its rows arrive: a file cut short costs what it held, not what its header
// claims (here 64 MB, which its first bytes could hold as far as their compression tells).
// Sizes with empty passes (a picture narrower or lower than 5 pixels has some) and whole ones.
TEST(SharedImageCodecTest, AnInterlacedPngDecodesPixelForPixel) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> sizes = {{1, 1}, {2, 3},   {5, 1},
                                                                      {9, 5}, {37, 21}, {64, 64}};
    for (const auto& [width, height] : sizes) {
        for (const bool alpha : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + (alpha ? " RGBA" : " RGB"));
            Image picture = Noise(width, height);
            if (!alpha) {
                for (std::size_t i = 3; i < picture.rgba.size(); i += 4) {
                    picture.rgba[i] = 255;
                }
            }
            const Image decoded = ImageCodec::Decode(InterlacedPng(picture, alpha));
            EXPECT_EQ(decoded.width, width);
            EXPECT_EQ(decoded.height, height);
            EXPECT_EQ(decoded.rgba, picture.rgba);
        }
    }
}

TEST(SharedImageCodecTest, APictureCutShortCostsWhatItHeldNotWhatItClaimed) {
#if defined(QZR_TEST_SANITIZED)
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#else
    // Noise for the PNG, which deflate cannot shrink; one grey for the JPEG, its best case.
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> interlaced;
    std::vector<std::uint8_t> jpeg;
    {
        jpeg = ImageCodec::EncodeJpeg(
            Image{4096, 4096, std::vector<std::uint8_t>(std::size_t{4096} * 4096 * 4, 128)}, 90);
        const Image noise = Noise(4096, 4096);
        png = ImageCodec::EncodePng(noise);
        interlaced = InterlacedPng(noise, true);
    }
    png.resize(png.size() / 16);
    interlaced.resize(interlaced.size() / 16);
    jpeg.resize(jpeg.size() / 16);
    for (const auto* bytes : {&png, &interlaced, &jpeg}) {
        const char* name = bytes == &png ? "PNG" : bytes == &interlaced ? "interlaced PNG" : "JPEG";
        testing::ResetPeakMemory();
        const std::int64_t before = testing::PeakKilobytes();
        try {
            ImageCodec::Decode(*bytes);
            ADD_FAILURE() << "a picture cut short decoded whole";
        } catch (const base::FormatError& error) {
            const std::string text = error.what();
            EXPECT_TRUE(text.starts_with(bytes == &jpeg ? "JPEG: the data ends at row " : "PNG: ")) << text;
        }
        // Before, the whole picture was made first: 64 MB (the interlaced one kept it until last
        // session's ratio check, which a cut noise picture passes).
        EXPECT_LT(testing::PeakKilobytes() - before, 16 * 1024) << name;
    }
#endif
}

}  // namespace
}  // namespace qzr::shared
