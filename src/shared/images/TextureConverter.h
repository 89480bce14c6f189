#pragma once

// Pixel grids and their encodings, and the conversion of spherical (equirectangular) panoramas to the
// six faces of a cube map and back.
//
// A pixel grid is indexed [x, y] with y = 0 the top row. Cube faces are named by the direction they
// show in the engine's frame (left-handed, y up, z forward) and laid out the usual cube-map way: a face
// pixel (s, t), both running from -1 to 1 across the face, t downwards, looks along
//   +X (1, -t, -s)   -X (-1, -t, s)   +Y (s, 1, t)   -Y (s, -1, -t)   +Z (s, -t, 1)   -Z (-s, -t, -1).
// The panorama's centre column looks along +Z, its right quarter along +X, its top row straight up.
// A face is a quarter of the panorama's width on each side; the panorama made from faces of side s is
// 4s by 2s. Both directions sample bilinearly.

#include <cstdint>
#include <span>
#include <vector>

#include "math/types/Color32.h"

namespace qzr::shared::Texture {

using math::types::Color32;

enum class CubemapFace {
    Undefined = 0,
    PositiveX = 1,
    NegativeX = 2,
    PositiveY = 3,
    NegativeY = 4,
    PositiveZ = 5,
    NegativeZ = 6
};

enum class ImageFileFormat { Unknown = 0, Png = 1, Jpeg = 2 };

// A width by height grid of colours.
class Color32Grid {
public:
    Color32Grid() = default;
    Color32Grid(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return _width; }
    std::int32_t Height() const { return _height; }
    Color32& operator()(std::int32_t x, std::int32_t y) { return _pixels[Index(x, y)]; }
    const Color32& operator()(std::int32_t x, std::int32_t y) const { return _pixels[Index(x, y)]; }
    // Row by row from the top.
    const std::vector<Color32>& Pixels() const { return _pixels; }

    friend bool operator==(const Color32Grid&, const Color32Grid&) = default;

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x);
    }
    std::int32_t _width = 0;
    std::int32_t _height = 0;
    std::vector<Color32> _pixels;
};

struct CubemapFaceImage {
    CubemapFace Face = CubemapFace::Undefined;
    Color32Grid Image;
};

class TextureConverter {
public:
    // Larger pictures are refused when decoded.
    static constexpr std::int64_t MaxPixels = 1ll << 28;

    // The faces in the order +X, -X, +Y, -Y, +Z, -Z. An empty panorama is a base::ArgumentError.
    static std::vector<CubemapFaceImage> ConvertSphericalToCubemapImages(const Color32Grid& panorama);
    // All six faces, square and of one size, in any order; otherwise a base::ArgumentError.
    static Color32Grid ConvertCubemapToSphericalImage(const std::vector<CubemapFaceImage>& faces);

    // Texture pixels as the graphics layer holds them (the bottom row first) to a grid, and back.
    static Color32Grid OneToTwoDimensionalArray(std::span<const Color32> pixels, std::int32_t width,
                                                std::int32_t height);
    static std::vector<Color32> TwoToOneDimensionalArray(const Color32Grid& grid);

    // Decodes PNG or JPEG bytes; anything else is a base::FormatError.
    static Color32Grid GetImageContent(std::span<const std::uint8_t> content);
    static void GetWidthHeight(std::span<const std::uint8_t> content, std::int32_t& width,
                               std::int32_t& height);

    // PNG, or JPEG at quality 95; any other format is the base::ArgumentError
    // "Filetype <name> not supported".
    static std::vector<std::uint8_t> GetImage(const Color32Grid& content, ImageFileFormat format);
    // Scaled bilinearly to width by height first.
    static std::vector<std::uint8_t> Resize(const Color32Grid& content, ImageFileFormat format,
                                            std::int32_t width, std::int32_t height);
};

}  // namespace qzr::shared::Texture
