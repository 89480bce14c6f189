/*
 * Resamples pictures between a flat panorama and six cube faces, scales them, reorders flat pixel
 * arrays and passes PNG and JPEG bytes through ImageCodec. Every geometric operation walks the
 * target's pixels, works out the matching source position and reads it through Sample, so the
 * target has no holes. FaceDirection and FaceOf are inverses of each other, and the two cubemap
 * conversions stay consistent only while they change together. Grids hold the top row first, as
 * the codec does, whereas the flat arrays begin with the bottom row. The functions keep no state
 * between calls.
 */
#include "shared/images/TextureConverter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "base/Errors.h"
#include "shared/images/ImageCodec.h"

namespace qzr::shared::Texture {

// Zero is allowed for either side and gives a grid without pixels, so code that samples a grid has
// to rule that out first. Both sides are widened before they are multiplied, because a product
// such as 65535 × 65535 does not fit in 32 signed bits.
Color32Grid::Color32Grid(std::int32_t width, std::int32_t height) : _width(width), _height(height) {
    if (width < 0 || height < 0) {
        throw base::ArgumentOutOfRangeError("width");
    }
    _pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

namespace {

constexpr double kPi = std::numbers::pi;

// Need not have unit length, since its users look only at ratios between the components. Positive
// y is up; longitude 0 points along positive z and grows towards positive x.
struct Direction {
    double x, y, z;
};

// Also the order in which ConvertSphericalToCubemapImages returns its faces.
constexpr std::array<CubemapFace, 6> kFaces{CubemapFace::PositiveX, CubemapFace::NegativeX,
                                            CubemapFace::PositiveY, CubemapFace::NegativeY,
                                            CubemapFace::PositiveZ, CubemapFace::NegativeZ};

// The direction a face shows at (s, t), both from -1 to 1, t downwards.
Direction FaceDirection(CubemapFace face, double s, double t) {
    // The component on the face's own axis is always 1 or -1, and the other two carry s and t. A
    // sign changed here needs the same change in FaceOf, or faces come back mirrored.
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
        default:
            return {-s, -t, -1};
    }
}

// The face a direction falls on and its (s, t) there.
CubemapFace FaceOf(const Direction& d, double& s, double& t) {
    const double ax = std::abs(d.x);
    const double ay = std::abs(d.y);
    const double az = std::abs(d.z);
    // The largest component picks the face, and dividing by it brings s and t into -1 to 1. On a
    // tie x wins over y and y over z, so (1, 1, 0) falls on PositiveX with s = 0 and t = -1. The
    // zero vector would divide by zero; the caller passes sines and cosines of unit length.
    if (ax >= ay && ax >= az) {
        s = (d.x > 0 ? -d.z : d.z) / ax;
        t = -d.y / ax;
        return d.x > 0 ? CubemapFace::PositiveX : CubemapFace::NegativeX;
    }
    if (ay >= az) {
        s = d.x / ay;
        t = (d.y > 0 ? d.z : -d.z) / ay;
        return d.y > 0 ? CubemapFace::PositiveY : CubemapFace::NegativeY;
    }
    s = (d.z > 0 ? d.x : -d.x) / az;
    t = -d.y / az;
    return d.z > 0 ? CubemapFace::PositiveZ : CubemapFace::NegativeZ;
}

// Blends a and b along the top, c and d along the bottom, then the two results by fy. Halves round
// away from zero: with a = c = 10, b = d = 20 and fx = 0.25 both rows give 12.5, and the result is
// 13.
std::uint8_t Mix(double a, double b, double c, double d, double fx, double fy) {
    const double top = a + (b - a) * fx;
    const double bottom = c + (d - c) * fx;
    return static_cast<std::uint8_t>(std::clamp(std::lround(top + (bottom - top) * fy), 0l, 255l));
}

// Bilinear sample at a position in pixel units (pixel centres at whole numbers); x wraps round when
// `wrapX`, everything else is clamped to the edge.
Color32 Sample(const Color32Grid& grid, double x, double y, bool wrapX) {
    // The grid must not be empty: with a width of 0 the remainder would divide by zero and the
    // clamp would get an upper bound below its lower one. Callers check this beforehand.
    const auto w = grid.Width();
    const auto h = grid.Height();
    const double fx0 = std::floor(x);
    const double fy0 = std::floor(y);
    const double fx = x - fx0;
    const double fy = y - fy0;
    auto column = [&](double c) {
        auto i = static_cast<std::int64_t>(c);
        if (wrapX) {
            // The remainder keeps the sign of the dividend, so with w = 8 column -1 stays -1 and
            // needs w added to become 7.
            i %= w;
            if (i < 0) {
                i += w;
            }
            return static_cast<std::int32_t>(i);
        }
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(i, 0, w - 1));
    };
    auto row = [&](double r) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(r), 0, h - 1));
    };
    const auto x0 = column(fx0);
    const auto x1 = column(fx0 + 1);
    const auto y0 = row(fy0);
    const auto y1 = row(fy0 + 1);
    const auto& a = grid(x0, y0);
    const auto& b = grid(x1, y0);
    const auto& c = grid(x0, y1);
    const auto& d = grid(x1, y1);
    return Color32(Mix(a.r, b.r, c.r, d.r, fx, fy), Mix(a.g, b.g, c.g, d.g, fx, fy),
                   Mix(a.b, b.b, c.b, d.b, fx, fy), Mix(a.a, b.a, c.a, d.a, fx, fy));
}

Color32Grid Scale(const Color32Grid& source, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        throw base::ArgumentOutOfRangeError("width");
    }
    if (source.Width() == 0 || source.Height() == 0) {
        throw base::ArgumentError("The picture is empty");
    }
    Color32Grid target(width, height);
    const double sx = static_cast<double>(source.Width()) / width;
    const double sy = static_cast<double>(source.Height()) / height;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // The half pixels line up centres rather than corners. Going from 4 columns to 2, sx
            // is 2 and target column 0 reads position 0.5, the mean of source columns 0 and 1;
            // column 1 reads 2.5, the mean of 2 and 3.
            target(x, y) = Sample(source, (x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5, false);
        }
    }
    return target;
}

// Decoded pictures may be larger than textures: panoramas are cut into faces.
constexpr ImageLimits kPictureLimits{65535, TextureConverter::MaxPixels};

Image ToImage(const Color32Grid& grid) {
    Image image;
    image.width = grid.Width();
    image.height = grid.Height();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(grid.Pixels().data());
    image.rgba.assign(bytes, bytes + grid.Pixels().size() * sizeof(Color32));
    return image;
}

}  // namespace

std::vector<CubemapFaceImage> TextureConverter::ConvertSphericalToCubemapImages(const Color32Grid& panorama) {
    if (panorama.Width() == 0 || panorama.Height() == 0) {
        throw base::ArgumentError("The panorama is empty");
    }
    // A face spans a quarter turn, so it gets a quarter of the panorama's width: 4096 columns give
    // faces of 1024. Panoramas narrower than 4 pixels still get faces of 1 pixel.
    const std::int32_t size = std::max(1, panorama.Width() / 4);
    const double w = panorama.Width();
    const double h = panorama.Height();
    std::vector<CubemapFaceImage> faces;
    for (const auto face : kFaces) {
        CubemapFaceImage image{face, Color32Grid(size, size)};
        for (std::int32_t j = 0; j < size; ++j) {
            for (std::int32_t i = 0; i < size; ++i) {
                const auto d =
                    FaceDirection(face, 2.0 * (i + 0.5) / size - 1.0, 2.0 * (j + 0.5) / size - 1.0);
                const double longitude = std::atan2(d.x, d.z);
                const double latitude = std::atan2(d.y, std::hypot(d.x, d.z));
                // Longitude -π lies on the left edge and 0 in the middle. Positions near either
                // side fall between the last and first columns, which is why the sample wraps in
                // x; without that a seam would show on the NegativeZ face.
                const double u = (longitude + kPi) / (2 * kPi) * w - 0.5;
                const double v = (kPi / 2 - latitude) / kPi * h - 0.5;
                image.Image(i, j) = Sample(panorama, u, v, true);
            }
        }
        faces.push_back(std::move(image));
    }
    return faces;
}

Color32Grid TextureConverter::ConvertCubemapToSphericalImage(const std::vector<CubemapFaceImage>& faces) {
    // Indexed by the face's enum value, 1 to 6, with slot 0 left unused. The pointers refer into
    // the caller's vector, so no face is copied.
    std::array<const Color32Grid*, 7> byFace{};
    for (const auto& face : faces) {
        const auto index = static_cast<int>(face.Face);
        if (index < 1 || index > 6 || byFace[index] != nullptr) {
            throw base::ArgumentError("Each of the six cube faces is needed once");
        }
        byFace[index] = &face.Image;
    }
    const Color32Grid* first = byFace[1];
    for (int i = 1; i <= 6; ++i) {
        // The null test has to come first: at i = 1 it also guards the use of `first` at the end
        // of the condition.
        if (byFace[i] == nullptr || byFace[i]->Width() == 0 || byFace[i]->Width() != byFace[i]->Height() ||
            byFace[i]->Width() != first->Width()) {
            throw base::ArgumentError("Each of the six cube faces is needed once, square and of one size");
        }
    }
    const std::int32_t size = first->Width();
    Color32Grid panorama(4 * size, 2 * size);
    for (std::int32_t y = 0; y < panorama.Height(); ++y) {
        const double latitude = kPi / 2 - (y + 0.5) / panorama.Height() * kPi;
        for (std::int32_t x = 0; x < panorama.Width(); ++x) {
            const double longitude = (x + 0.5) / panorama.Width() * 2 * kPi - kPi;
            const Direction d{std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                              std::cos(latitude) * std::cos(longitude)};
            double s = 0;
            double t = 0;
            const auto face = FaceOf(d, s, t);
            // Undoes the mapping from pixel to s used when faces are cut: with size 2, s = -0.5
            // gives position 0. Past a face's edge the sample repeats that edge and does not blend
            // in the neighbouring face.
            panorama(x, y) = Sample(*byFace[static_cast<int>(face)], (s + 1) / 2 * size - 0.5,
                                    (t + 1) / 2 * size - 0.5, false);
        }
    }
    return panorama;
}

Color32Grid TextureConverter::OneToTwoDimensionalArray(std::span<const Color32> pixels, std::int32_t width,
                                                       std::int32_t height) {
    // Building the grid first rejects negative sizes before they are cast to unsigned for the
    // length check. Surplus pixels at the end of the input are ignored.
    Color32Grid grid(width, height);
    if (pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw base::ArgumentError("Too few pixels for the size");
    }
    for (std::int32_t r = 0; r < height; ++r) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Flips the rows: with a height of 4, input row 0 lands in grid row 3.
            // TwoToOneDimensionalArray applies the same flip, so the two undo each other.
            grid(x, height - 1 - r) = pixels[static_cast<std::size_t>(r) * width + x];
        }
    }
    return grid;
}

std::vector<Color32> TextureConverter::TwoToOneDimensionalArray(const Color32Grid& grid) {
    std::vector<Color32> pixels(grid.Pixels().size());
    for (std::int32_t r = 0; r < grid.Height(); ++r) {
        for (std::int32_t x = 0; x < grid.Width(); ++x) {
            pixels[static_cast<std::size_t>(r) * grid.Width() + x] = grid(x, grid.Height() - 1 - r);
        }
    }
    return pixels;
}

void TextureConverter::GetWidthHeight(std::span<const std::uint8_t> content, std::int32_t& width,
                                      std::int32_t& height) {
    // No picture limits apply here, so a size may be reported for a file that GetImageContent then
    // refuses.
    ImageCodec::ReadSize(content, width, height);
}

Color32Grid TextureConverter::GetImageContent(std::span<const std::uint8_t> content) {
    const Image image = ImageCodec::Decode(content, kPictureLimits);
    Color32Grid grid(image.width, image.height);
    // Copies whole rows without a flip, which relies on Color32 having the same four-byte RGBA
    // layout as the decoded image.
    std::memcpy(const_cast<Color32*>(grid.Pixels().data()), image.rgba.data(), image.rgba.size());
    return grid;
}

std::vector<std::uint8_t> TextureConverter::GetImage(const Color32Grid& content, ImageFileFormat format) {
    if (format != ImageFileFormat::Png && format != ImageFileFormat::Jpeg) {
        const char* name = format == ImageFileFormat::Unknown ? "Unknown" : nullptr;
        throw base::ArgumentError(std::string("Filetype ") +
                                  (name != nullptr ? name : std::to_string(static_cast<int>(format))) +
                                  " not supported");
    }
    if (content.Width() == 0 || content.Height() == 0) {
        throw base::ArgumentError("The picture is empty");
    }
    const Image image = ToImage(content);
    return format == ImageFileFormat::Png ? ImageCodec::EncodePng(image) : ImageCodec::EncodeJpeg(image, 95);
}

std::vector<std::uint8_t> TextureConverter::Resize(const Color32Grid& content, ImageFileFormat format,
                                                   std::int32_t width, std::int32_t height) {
    // Scaling comes first, so a bad size or an empty picture is reported before an unsupported
    // format. The proportions are not kept; width and height are taken as given.
    return GetImage(Scale(content, width, height), format);
}

}  // namespace qzr::shared::Texture
