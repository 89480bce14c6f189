/*
 * Checks the converter on computed pictures whose pixels encode the direction they look along, so
 * the right colour of a face pixel follows from the cube layout alone. DirectionPanorama paints
 * such a picture through Encode, Expected gives the direction of a face pixel, and Difference
 * measures how far two colours lie apart. The cube tests go from panorama to faces and from faces
 * back to a panorama. The others cover row order, PNG and JPEG encoding, scaling, and the errors
 * for unusable input.
 */
#include "shared/images/TextureConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/Errors.h"

namespace qzr::shared::Texture {
namespace {

constexpr double kPi = std::numbers::pi;

struct Dir {
    double x, y, z;
};

// The colour code of a direction: each axis from -1..1 to 0..255.
Color32 Encode(Dir d) {
    // Expected returns points on the cube's surface, which are up to sqrt(3) long, so the length
    // is divided out before the axes are coded.
    const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Straight along +z gives (128, 128, 255): an axis at 0 lands on 127.5, and lround rounds
    // halves away from zero.
    auto c = [&](double v) { return static_cast<std::uint8_t>(std::lround((v / n + 1) / 2 * 255)); };
    return Color32(c(d.x), c(d.y), c(d.z), 255);
}

// A panorama whose every pixel shows the colour code of the direction it looks along: longitude 0
// (the centre column) along +z, longitude 90 degrees along +x, the top row up.
Color32Grid DirectionPanorama(int width, int height) {
    Color32Grid panorama(width, height);
    for (int y = 0; y < height; ++y) {
        // The half pixel puts samples at pixel centres, so no row lies exactly on a pole: with 256
        // rows, row 0 is pi/512 below straight up.
        const double latitude = kPi / 2 - (y + 0.5) / height * kPi;
        for (int x = 0; x < width; ++x) {
            // With a width of 512, column 256 lies pi/512 to the right of +z, and column 384 the
            // same step past +x.
            const double longitude = (x + 0.5) / width * 2 * kPi - kPi;
            panorama(x, y) = Encode({std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                                     std::cos(latitude) * std::cos(longitude)});
        }
    }
    return panorama;
}

// Where a face pixel looks: the usual cube-map layout, s to the right and t downwards on each face.
Dir Expected(CubemapFace face, double s, double t) {
    switch (face) {
        case CubemapFace::PositiveX:
            return {1, -t, -s};
        case CubemapFace::NegativeX:
            return {-1, -t, s};
        case CubemapFace::PositiveY:
            return {s, 1, t};
        case CubemapFace::NegativeY:
            return {s, -1, -t};
        case CubemapFace::PositiveZ:
            return {s, -t, 1};
        case CubemapFace::NegativeZ:
            return {-s, -t, -1};
        default:
            return {0, 0, 0};
    }
}

// The largest difference of the four channels, not their sum: colours that differ by 3 in red and
// 5 in blue are 5 apart.
int Difference(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

TEST(TextureConverterTest, CubeFacesOfAPanoramaLookWhereTheirLayoutSays) {
    const auto panorama = DirectionPanorama(512, 256);
    const auto faces = TextureConverter::ConvertSphericalToCubemapImages(panorama);
    // Fatal on failure, because the loop below indexes six faces.
    ASSERT_EQ(faces.size(), 6u);
    const CubemapFace order[] = {CubemapFace::PositiveX, CubemapFace::NegativeX, CubemapFace::PositiveY,
                                 CubemapFace::NegativeY, CubemapFace::PositiveZ, CubemapFace::NegativeZ};
    for (int f = 0; f < 6; ++f) {
        const auto& face = faces[f];
        EXPECT_EQ(face.Face, order[f]);
        // A quarter of the panorama's 512 columns.
        ASSERT_EQ(face.Image.Width(), 128);
        ASSERT_EQ(face.Image.Height(), 128);
        int worst = 0;
        double total = 0;
        for (int j = 0; j < 128; ++j) {
            for (int i = 0; i < 128; ++i) {
                // Pixel centres again: i = 0 gives s = -0.9921875 and i = 127 gives 0.9921875, so
                // no sample falls on the edge shared with the next face.
                const auto want =
                    Encode(Expected(face.Face, 2 * (i + 0.5) / 128 - 1, 2 * (j + 0.5) / 128 - 1));
                const int d = Difference(face.Image(i, j), want);
                worst = std::max(worst, d);
                total += d;
            }
        }
        // Bilinear sampling of a smooth picture stays within a few levels, also next to the poles.
        EXPECT_LE(worst, 4) << static_cast<int>(face.Face);
        // The mean catches a slight shift of the whole face that the limit on the single worst
        // pixel would let through.
        EXPECT_LT(total / (128 * 128), 1.0) << static_cast<int>(face.Face);
    }
}

TEST(TextureConverterTest, FacesBackToAPanoramaGiveThePanoramaAgain) {
    const auto panorama = DirectionPanorama(256, 128);
    const auto faces = TextureConverter::ConvertSphericalToCubemapImages(panorama);
    // The faces may come in any order.
    std::vector<CubemapFaceImage> shuffled(faces.rbegin(), faces.rend());
    // Reversed, the faces start with -Z, so the result is right only if each is found by its Face
    // value and not by its place in the list.
    const auto back = TextureConverter::ConvertCubemapToSphericalImage(shuffled);
    ASSERT_EQ(back.Width(), 256);
    ASSERT_EQ(back.Height(), 128);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int d = Difference(back(x, y), panorama(x, y));
            total += d;
            worst = std::max(worst, d);
        }
    }
    // The limits are wider than for one conversion, since these pixels have been interpolated and
    // rounded twice.
    EXPECT_LT(total / (256 * 128), 1.5);
    EXPECT_LE(worst, 12);

    auto missing = faces;
    missing.pop_back();
    EXPECT_THROW(TextureConverter::ConvertCubemapToSphericalImage(missing), base::ArgumentError);
    auto twice = faces;
    // There are still six images, but +X comes twice and -Z is absent, so counting the images is
    // not enough to refuse them.
    twice[5].Face = CubemapFace::PositiveX;
    EXPECT_THROW(TextureConverter::ConvertCubemapToSphericalImage(twice), base::ArgumentError);
    EXPECT_THROW(TextureConverter::ConvertSphericalToCubemapImages(Color32Grid()), base::ArgumentError);
}

TEST(TextureConverterTest, TexturePixelsComeBottomRowFirst) {
    const std::vector<Color32> flat{{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0},
                                    {4, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}};
    // Two columns and three rows: grid(x, y) is flat[(2 - y) * 2 + x], so grid(0, 0) is flat[4],
    // which holds 5.
    const auto grid = TextureConverter::OneToTwoDimensionalArray(flat, 2, 3);
    EXPECT_EQ(grid(0, 2).r, 1);
    EXPECT_EQ(grid(1, 2).r, 2);
    EXPECT_EQ(grid(0, 0).r, 5);
    EXPECT_EQ(grid(1, 0).r, 6);
    EXPECT_EQ(TextureConverter::TwoToOneDimensionalArray(grid), flat);
}

TEST(TextureConverterTest, PngAndJpegEncodingsRoundTripWithTheTopRowFirst) {
    // A 1 x 2 PNG written by another program: red on top, half-transparent blue below.
    const std::vector<std::uint8_t> png{
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x99,
        0x81, 0xb6, 0x27, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
        0xcf, 0xc0, 0xf0, 0x9f, 0x81, 0x81, 0xe1, 0x7f, 0x03, 0x00, 0x11, 0x79, 0x03, 0x7e, 0xbf,
        0x67, 0x19, 0xfa, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const auto small = TextureConverter::GetImageContent(png);
    ASSERT_EQ(small.Width(), 1);
    ASSERT_EQ(small.Height(), 2);
    EXPECT_EQ(small(0, 0), Color32(255, 0, 0, 255));
    // Blue stays at 255 beside an alpha of 128, so colours are not multiplied by their alpha on
    // decoding.
    EXPECT_EQ(small(0, 1), Color32(0, 0, 255, 128));

    const auto picture = DirectionPanorama(64, 32);
    // PNG loses nothing, so the grids must be equal in size and in every pixel.
    EXPECT_EQ(TextureConverter::GetImageContent(TextureConverter::GetImage(picture, ImageFileFormat::Png)),
              picture);

    const auto jpeg = TextureConverter::GetImage(picture, ImageFileFormat::Jpeg);
    std::int32_t width = 0;
    std::int32_t height = 0;
    TextureConverter::GetWidthHeight(jpeg, width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    const auto decoded = TextureConverter::GetImageContent(jpeg);
    double total = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Alpha counts too: JPEG stores none, so decoding has to give the opaque 255 that the
            // picture has, or the mean would be far over the limit.
            total += Difference(decoded(x, y), picture(x, y));
        }
    }
    EXPECT_LT(total / (64 * 32), 4.0);

    const auto half =
        TextureConverter::GetImageContent(TextureConverter::Resize(picture, ImageFileFormat::Png, 32, 16));
    EXPECT_EQ(half.Width(), 32);
    EXPECT_EQ(half.Height(), 16);
    // The centre of half's column 16 falls between columns 32 and 33 of the picture, and likewise
    // for the rows. That is half a pixel from picture(32, 16), about 6 levels in this gradient,
    // hence the limit of 8.
    EXPECT_LE(Difference(half(16, 8), picture(32, 16)), 8);
}

TEST(TextureConverterTest, UnsupportedFormatsAndBrokenPicturesFail) {
    const Color32Grid one(1, 1);
    // Caught by hand rather than with EXPECT_THROW because the message is compared as well; FAIL
    // reports a call that returns normally.
    try {
        TextureConverter::GetImage(one, ImageFileFormat::Unknown);
        FAIL();
    } catch (const base::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Filetype Unknown not supported");
    }
    auto png = TextureConverter::GetImage(one, ImageFileFormat::Png);
    // The first half still begins with the PNG signature, so looking at the leading bytes alone
    // does not reveal the damage.
    png.resize(png.size() / 2);
    EXPECT_THROW(TextureConverter::GetImageContent(png), base::FormatError);
    const std::vector<std::uint8_t> junk{'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_THROW(TextureConverter::GetImageContent(junk), base::FormatError);
    std::vector<std::uint8_t> badJpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 0};
    EXPECT_THROW(TextureConverter::GetImageContent(badJpeg), base::FormatError);
}

}  // namespace
}  // namespace qzr::shared::Texture
