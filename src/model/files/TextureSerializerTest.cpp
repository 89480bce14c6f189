#include "model/files/TextureSerializer.h"

#include <gtest/gtest.h>

#include "base/Errors.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using shared::Texture::Color32Grid;
using shared::Texture::CubemapFace;
using shared::Texture::TextureConverter;
using Size = TextureSerializer::Size;

// Hands out a given grid and "encodes" a resize as its size, so that big pictures cost nothing.
class SizeOnlyConverter final : public IImageConverter {
public:
    // Whatever bytes CreateCubeImage is given, this grid comes back as the decoded picture, which
    // is why a test can pass an empty span.
    explicit SizeOnlyConverter(Color32Grid grid) : _grid(std::move(grid)) {}
    Color32Grid GetImageContent(std::span<const std::uint8_t>) override { return _grid; }
    std::vector<std::uint8_t> Resize(const Color32Grid&, SM::ImageFileFormat format, std::int32_t width,
                                     std::int32_t height) override {
        formats.push_back(format);
        // Dividing by 32 makes the edges fit a byte: 1024 becomes 32, 128 becomes 4 and 32 becomes
        // 1.
        return {static_cast<std::uint8_t>(width / 32), static_cast<std::uint8_t>(height / 32)};
    }
    // One entry per Resize call, so its length also tells how many frames were encoded.
    std::vector<SM::ImageFileFormat> formats;

private:
    Color32Grid _grid;
};

TEST(TextureSerializerTest, LevelSizesWalkTheTableBelowTheSource) {
    struct Case {
        std::int32_t source;
        std::vector<std::int32_t> edges;
    };
    // 5000 is capped to the largest entry, 1500 and 100 keep their own size as first level, and 32
    // equals the last entry, which must not appear twice.
    for (const Case& c : {Case{5000, {4096, 2048, 1024, 128, 32}}, Case{1500, {1500, 1024, 128, 32}},
                          Case{100, {100, 32}}, Case{32, {32}}}) {
        std::vector<Size> expected;
        for (std::int32_t edge : c.edges) {
            expected.push_back({edge, edge});
        }
        EXPECT_EQ(TextureSerializer::GenerateCubemapTextureLods({c.source, c.source},
                                                                SM::TextureProjectionType::Cube),
                  expected)
            << c.source;
    }
    // Ratios round halves to the even neighbour.
    const std::int32_t table[] = {5};
    // 9 is capped to 5, then 0.5 · 5 = 2.5 goes down to 2 and 1.5 · 5 = 7.5 goes up to 8. Rounding
    // halves upwards would give 3 for the first.
    EXPECT_EQ(TextureSerializer::GenerateTextureLods(9, 0.5, 1.5, table), (std::vector<Size>{{2, 8}}));
    // Caught by hand rather than with EXPECT_THROW so that the message, with the name of the type,
    // can be compared as well.
    try {
        TextureSerializer::GenerateCubemapTextureLods({64, 64}, SM::TextureProjectionType::Spherical);
        ADD_FAILURE() << "a spherical level table was made";
    } catch (const base::NotSupportedError& error) {
        EXPECT_STREQ(error.what(), "Unsupported panorama projection type: Spherical");
    }
}

TEST(TextureSerializerTest, ACubePictureGivesSixJpegFramesPerLevelNumberedFromTheCounter) {
    // 2048 / 2 gives faces of 1024, and 3 · 1024 = 3072 is just the height needed. The table
    // entries 4096 and 2048 are too large, leaving three levels.
    SizeOnlyConverter converter(Color32Grid(2048, 3072));
    std::int32_t counter = 9;
    std::vector<SM::TextureLodInfo> levels;
    std::vector<SM::TextureFrameCollection> frames;
    TextureSerializer::CreateCubeImage({}, SM::TextureProjectionType::Cube, counter, converter,
                                       [&](SM::TextureFrameCollection f, SM::TextureLodInfo info) {
                                           frames.push_back(std::move(f));
                                           levels.push_back(info);
                                       });
    ASSERT_EQ(levels.size(), 3u);
    // Three levels take 10, 11 and 12, and the counter rests on the last number given out.
    EXPECT_EQ(counter, 12);
    const std::int32_t edges[] = {1024, 128, 32};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].LodLevel, static_cast<std::int32_t>(i));
        EXPECT_EQ(levels[i].FileId, 10 + static_cast<std::int32_t>(i));
        EXPECT_EQ(levels[i].Width, edges[i]);
        EXPECT_EQ(levels[i].Height, edges[i]);
        EXPECT_EQ(levels[i].FileFormat, SM::ImageFileFormat::Jpeg);
        EXPECT_EQ(levels[i].FrameCount, 6);
        ASSERT_EQ(frames[i].Frames.size(), 6u);
        // The unswapped face order, with Y before Z.
        const SM::CubemapFace order[] = {SM::CubemapFace::PositiveX, SM::CubemapFace::NegativeX,
                                         SM::CubemapFace::PositiveY, SM::CubemapFace::NegativeY,
                                         SM::CubemapFace::PositiveZ, SM::CubemapFace::NegativeZ};
        for (std::size_t f = 0; f < 6; ++f) {
            EXPECT_EQ(frames[i].Frames[f].CubemapFace, order[f]);
            EXPECT_EQ(*frames[i].Frames[f].ImageData,
                      (std::vector<std::uint8_t>{static_cast<std::uint8_t>(edges[i] / 32),
                                                 static_cast<std::uint8_t>(edges[i] / 32)}));
        }
    }
    // Three levels of six faces make 18 encodings.
    EXPECT_EQ(converter.formats, std::vector<SM::ImageFileFormat>(18, SM::ImageFileFormat::Jpeg));
}

TEST(TextureSerializerTest, FacesAreCutRowByRowAndOtherShapesAreRefused) {
    // Faces of 32 pixels in a 65 x 99 picture (the odd column and the last rows are not read), each face
    // filled with its index.
    Color32Grid picture(65, 99);
    for (std::int32_t y = 0; y < 99; ++y) {
        for (std::int32_t x = 0; x < 65; ++x) {
            // The caps put the spare column 64 and the rows 96 to 98 into the neighbouring cell.
            // Pixel (40, 70) gives 2 · 2 + 1 = 5, and so a red of 200; the largest value still
            // fits a byte.
            const int index = std::min(y / 32, 2) * 2 + std::min(x / 32, 1);
            picture(x, y) = {static_cast<std::uint8_t>(40 * index), 0, 0, 255};
        }
    }
    const auto faces = TextureSerializer::SplitCubemapImage(picture);
    ASSERT_EQ(faces.size(), 6u);
    const CubemapFace order[] = {CubemapFace::PositiveX, CubemapFace::NegativeX, CubemapFace::PositiveY,
                                 CubemapFace::NegativeY, CubemapFace::PositiveZ, CubemapFace::NegativeZ};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(faces[i].Face, order[i]);
        EXPECT_EQ(faces[i].Image.Width(), 32);
        EXPECT_EQ(faces[i].Image.Height(), 32);
        // Opposite corners are compared, since a face cut at a wrong offset would show the colour
        // of its neighbour in one of them.
        EXPECT_EQ(faces[i].Image(0, 0).r, 40 * i);
        EXPECT_EQ(faces[i].Image(31, 31).r, 40 * i);
    }
    EXPECT_EQ(TextureUtils::ConvertCubemapIndexToFace(2, true), CubemapFace::PositiveZ);
    EXPECT_EQ(TextureUtils::ConvertCubemapIndexToFace(5, true), CubemapFace::NegativeY);
    EXPECT_THROW(TextureUtils::ConvertCubemapIndexToFace(6, false), base::ArgumentOutOfRangeError);
    // A square or too short picture has no 2 x 3 faces in it.
    for (const auto& [width, height] : {std::pair{64, 64}, std::pair{64, 95}, std::pair{1, 3}}) {
        EXPECT_THROW(TextureSerializer::SplitCubemapImage(Color32Grid(width, height)), base::ArgumentError)
            << width << " x " << height;
    }
}

TEST(TextureSerializerTest, AnEncodedPanoramaBecomesDecodableCubeFaces) {
    // Bright in rows 0 to 31 and dark in rows 32 to 63, so that up and down can be told apart
    // after the projection.
    Color32Grid panorama(128, 64);
    for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 128; ++x) {
            panorama(x, y) = {static_cast<std::uint8_t>(y < 32 ? 230 : 20), 90, 90, 255};
        }
    }
    const auto png = TextureConverter::GetImage(panorama, shared::Texture::ImageFileFormat::Png);
    ImageConverter converter;
    std::int32_t counter = 0;
    std::vector<SM::TextureFrameCollection> levels;
    TextureSerializer::CreateCubeImage(png, SM::TextureProjectionType::Spherical, counter, converter,
                                       [&](SM::TextureFrameCollection f, SM::TextureLodInfo info) {
                                           // Together with the single level expected below, this
                                           // shows that a panorama 128 wide gives faces of 32:
                                           // larger faces would add a level, smaller ones would
                                           // lower this width.
                                           EXPECT_EQ(info.Width, 32);
                                           levels.push_back(std::move(f));
                                       });
    ASSERT_EQ(levels.size(), 1u);
    // The face looking up shows the bright upper half, the one looking down the dark lower half.
    const auto up = TextureConverter::GetImageContent(*levels[0].Frames[2].ImageData);
    const auto down = TextureConverter::GetImageContent(*levels[0].Frames[3].ImageData);
    EXPECT_EQ(up.Width(), 32);
    // JPEG is lossy, so the centre pixels are held against limits, 200 for the painted 230 and 50
    // for the painted 20, instead of exact values.
    EXPECT_GT(up(16, 16).r, 200);
    EXPECT_LT(down(16, 16).r, 50);
}

}  // namespace
}  // namespace qzr::model
