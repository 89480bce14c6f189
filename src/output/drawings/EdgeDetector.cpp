/*
 * Turns three colour pictures into maps of object keys, depths and normals, and marks the pixels
 * where neighbouring ones do not belong to the same smooth surface. The maps are made first by the
 * Create functions; an EdgeDetector then reads all three at the same coordinates, so they must
 * match in size. Detect runs GetEdgeId on each pixel, which compares it with its right and bottom
 * neighbours: keys first, then the angle between normals, then depth against the pixel's own
 * plane.
 */
#include "output/drawings/EdgeDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "shared/collections/OptionalParallel.h"

namespace qzr::output::drawings {

namespace {

using math::types::Color32;
using math::types::Vector3;

constexpr float kStereoScale = 1.7777F;
constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0F;

// Equal up to a millionth of the larger magnitude, or a few denormals near zero.
bool Approximately(float a, float b) {
    // The comparison is strict, so the tiny floor is what lets two zeros count as equal. At 100
    // the tolerance is about 0.0001.
    return std::abs(b - a) < std::max(1e-6F * std::max(std::abs(a), std::abs(b)), 1.121039e-44F);
}

// The clamp matters for depths: four full channels decode to slightly more than 1, which would
// otherwise land beyond the far end.
float Lerp(float from, float to, float t) {
    return from + (to - from) * std::clamp(t, 0.0F, 1.0F);
}

float Channel(std::uint8_t value) {
    return static_cast<float>(value) / 255.0F;
}

// Columns may be decoded concurrently, so decode must not change shared state. Each call writes
// only the cells of its own column.
template <typename T, typename Decode>
Grid<T> DecodeColumns(const Grid<Color32>& image, Decode decode) {
    Grid<T> map(image.Width(), image.Height());
    shared::OptionalParallel::For(0, image.Width(), [&](int x) {
        for (int y = 0; y < image.Height(); ++y) {
            map(x, y) = decode(image(x, y));
        }
    });
    return map;
}

}  // namespace

Color32 PixelInfo::ConvertIdToColor(std::uint32_t id) {
    if (id >= MaxObjects) {
        throw base::InvalidOperationError("Id must be lower than " + std::to_string(MaxObjects));
    }
    // Shifting by one keeps index 0 apart from black: 0 becomes (1, 0, 0) and 255 becomes (0, 1,
    // 0). The limit above keeps n within 24 bits.
    const std::uint32_t n = id + 1;
    return {static_cast<std::uint8_t>(n & 0xFFu), static_cast<std::uint8_t>((n >> 8) & 0xFFu),
            static_cast<std::uint8_t>((n >> 16) & 0xFFu), 255};
}

// Alpha is ignored. The highest result is 16777214, one below BackgroundColor, so a decoded index
// can't be mistaken for the marker.
std::optional<std::uint32_t> PixelInfo::ConvertColorToId(const Color32& color) {
    const std::uint32_t n = static_cast<std::uint32_t>(color.r) | static_cast<std::uint32_t>(color.g) << 8 |
                            static_cast<std::uint32_t>(color.b) << 16;
    return n == 0 ? std::nullopt : std::optional<std::uint32_t>(n - 1);
}

float PixelInfo::DecodeFloatRGBA(float r, float g, float b, float a) {
    return r + g / 255.0F + b / (255.0F * 255.0F) + a / (255.0F * 255.0F * 255.0F);
}

// Inverts the projection to a vector of unit length; x = y = 0.5 gives (0, 0, 1).
Vector3 PixelInfo::DecodeViewNormalStereo(float x, float y, float, float) {
    const float nx = x * 2.0F * kStereoScale - kStereoScale;
    const float ny = y * 2.0F * kStereoScale - kStereoScale;
    const float g = 2.0F / (nx * nx + ny * ny + 1.0F);
    return {g * nx, g * ny, g - 1.0F};
}

// Moves along one axis only: offsetY is ignored unless offsetX is 0. Rows count downwards, hence
// the negated offsetY.
float PixelInfo::CalculateExpectedDepth(int offsetX, int offsetY, float distancePerPixel) const {
    if (offsetX != 0) {
        return Depth + Normal.x / Normal.z * distancePerPixel * static_cast<float>(offsetX);
    }
    return Depth + Normal.y / Normal.z * distancePerPixel * static_cast<float>(-offsetY);
}

Grid<std::uint32_t> CreateIdMap(const Grid<Color32>& image) {
    return DecodeColumns<std::uint32_t>(image, [](const Color32& color) {
        return PixelInfo::ConvertColorToId(color).value_or(BackgroundColor);
    });
}

Grid<float> CreateDepthMap(const Grid<Color32>& image, float nearClipPlane, float farClipPlane,
                           bool reversedZBuffer) {
    // Swapping the ends is all a reversed buffer needs: a decoded 0 then means the far plane.
    const float from = reversedZBuffer ? farClipPlane : nearClipPlane;
    const float to = reversedZBuffer ? nearClipPlane : farClipPlane;
    return DecodeColumns<float>(image, [from, to](const Color32& color) {
        const float v = PixelInfo::DecodeFloatRGBA(Channel(color.r), Channel(color.g), Channel(color.b),
                                                   Channel(color.a));
        return Lerp(from, to, v);
    });
}

Grid<Vector3> CreateNormalMap(const Grid<Color32>& image) {
    return DecodeColumns<Vector3>(image, [](const Color32& color) {
        return PixelInfo::DecodeViewNormalStereo(Channel(color.r), Channel(color.g), Channel(color.b),
                                                 Channel(color.a));
    });
}

// The maps are kept by reference, so they must outlive the detector. The size check is needed
// because Pixel reads them with one pair of coordinates and Grid does no bounds check.
EdgeDetector::EdgeDetector(const Grid<std::uint32_t>& idMap, const Grid<float>& depthMap,
                           const Grid<Vector3>& normalMap, float farClipPlane, float distancePerPixel,
                           double diffNormal, float diffDepth)
    : _idMap(idMap),
      _depthMap(depthMap),
      _normalMap(normalMap),
      _farClipPlane(farClipPlane),
      _distancePerPixel(distancePerPixel),
      _diffNormal(diffNormal),
      _diffDepth(diffDepth) {
    if (idMap.Width() != depthMap.Width() || idMap.Width() != normalMap.Width() ||
        idMap.Height() != depthMap.Height() || idMap.Height() != normalMap.Height()) {
        throw base::ArgumentError("The identity, depth and normal pictures differ in size");
    }
}

PixelInfo EdgeDetector::Pixel(int x, int y) const {
    return {x, y, _idMap(x, y), _normalMap(x, y), _depthMap(x, y)};
}

std::uint32_t EdgeDetector::NearColor(const PixelInfo& here, const PixelInfo& right,
                                      const PixelInfo& bottom) {
    if (here.Key == right.Key && here.Key == bottom.Key) {
        return here.Key;
    }
    // On equal depths bottom wins over right, and right over here: depths 5, 3, 3 for here, right,
    // bottom give the bottom key.
    if (right.Depth >= bottom.Depth && bottom.Depth <= here.Depth) {
        return bottom.Key;
    }
    if (right.Depth <= bottom.Depth && right.Depth <= here.Depth) {
        return right.Key;
    }
    return here.Key;
}

bool EdgeDetector::IsDepthWithinLimit(const PixelInfo& a, const PixelInfo& b) const {
    const bool aFar = Approximately(a.Depth, _farClipPlane);
    const bool bFar = Approximately(b.Depth, _farClipPlane);
    // The far plane stands for empty space, which has no surface to extend: two far pixels agree,
    // and one far pixel beside a nearer one is a jump.
    if (aFar || bFar) {
        return aFar && bFar;
    }
    // Extending a's plane keeps slanted surfaces from counting as steps. With normal (0.6, 0,
    // 0.8), depth 2 and 0.001 per pixel, the right neighbour is expected at 2.00075; at the
    // default limit 2.01 passes and 2.03 does not.
    const float expected =
        b.X == a.X ? a.Depth + a.Normal.y / a.Normal.z * _distancePerPixel * static_cast<float>(a.Y - b.Y)
                   : a.Depth + a.Normal.x / a.Normal.z * _distancePerPixel * static_cast<float>(b.X - a.X);
    return std::abs(expected - b.Depth) < _diffDepth;
}

std::uint32_t EdgeDetector::GetEdgeId(int x, int y) const {
    // The last column and row lack a neighbour to compare with, so they never hold an edge.
    if (x + 1 >= _idMap.Width() || y + 1 >= _idMap.Height()) {
        return BackgroundColor;
    }
    const PixelInfo here = Pixel(x, y);
    const PixelInfo right = Pixel(x + 1, y);
    const PixelInfo bottom = Pixel(x, y + 1);
    const std::uint32_t color = NearColor(here, right, bottom);
    // The pixel takes the nearest key even if it shows background itself, so an outline can lie
    // one pixel outside the object, on its left or top side.
    if (here.Key != right.Key || here.Key != bottom.Key) {
        return color;
    }
    const auto folds = [this](const Vector3& a, const Vector3& b) {
        const float radians = Vector3::Angle(a, b) * kDegreesToRadians;
        return static_cast<double>(radians) > _diffNormal;
    };
    // From here the three keys are equal, so color is that shared key; for three background pixels
    // it is the marker itself, and no edge appears.
    if (folds(here.Normal, right.Normal) || folds(here.Normal, bottom.Normal)) {
        return color;
    }
    if (!IsDepthWithinLimit(here, right) || !IsDepthWithinLimit(here, bottom)) {
        return color;
    }
    return BackgroundColor;
}

Grid<std::uint32_t> EdgeDetector::Detect() const {
    Grid<std::uint32_t> edges(_idMap.Width(), _idMap.Height(), BackgroundColor);
    shared::OptionalParallel::For(0, edges.Width(), [&](int x) {
        for (int y = 0; y < edges.Height(); ++y) {
            edges(x, y) = GetEdgeId(x, y);
        }
    });
    return edges;
}

}  // namespace qzr::output::drawings
