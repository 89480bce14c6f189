#pragma once

// The edge test of drawings. The objects of a drawing are rendered three times (object identity, depth,
// surface normal); the pictures are decoded into per-pixel maps, and a pixel is an edge where the visible
// object changes, where the surface folds by more than 45 degrees, or where the depth jumps. An edge
// pixel holds the key of the nearest object there, any other pixel the "no edge" marker.

#include <cstdint>
#include <numbers>
#include <optional>

#include "math/types/Color32.h"
#include "math/types/Vector3.h"
#include "output/drawings/Grid.h"

namespace qzr::output::drawings {

// White with alpha 0 in ARGB packing: the "no edge / no object" value of every edge and colour picture.
inline constexpr std::uint32_t BackgroundColor = 0x00FFFFFFu;

// One pixel of the three maps. `Key` is the object index seen there, or BackgroundColor for none.
struct PixelInfo {
    // Object indices are spread over the red, green and blue channels of the identity picture.
    // The last colour of 24 bits would be black, the cleared background: one index fewer than 2²⁴.
    static constexpr std::uint32_t MaxObjects = 16777215u;

    int X = 0;
    int Y = 0;
    std::uint32_t Key = BackgroundColor;
    math::types::Vector3 Normal;
    float Depth = 0.0F;

    std::optional<std::uint32_t> Id() const {
        return Key == BackgroundColor ? std::nullopt : std::optional<std::uint32_t>(Key);
    }

    // Index id as the colour of id + 1 (black is the cleared background). InvalidOperationError
    // "Id must be lower than 16777215" for larger ones.
    static math::types::Color32 ConvertIdToColor(std::uint32_t id);
    static std::optional<std::uint32_t> ConvertColorToId(const math::types::Color32& color);
    // Channels in [0, 1]: r + g / 255 + b / 255² + a / 255³.
    static float DecodeFloatRGBA(float r, float g, float b, float a);
    // The view-space normal of its stereographic packing in the first two channels.
    static math::types::Vector3 DecodeViewNormalStereo(float x, float y, float z, float w);
    // The depth a neighbour offsetX columns to the right or offsetY rows down would have on this
    // pixel's plane.
    float CalculateExpectedDepth(int offsetX, int offsetY, float distancePerPixel) const;
};

// The identity picture as object keys.
Grid<std::uint32_t> CreateIdMap(const Grid<math::types::Color32>& image);
// The depth picture as eye distances between the clip distances (metres); a reversed depth buffer
// interpolates from far to near.
Grid<float> CreateDepthMap(const Grid<math::types::Color32>& image, float nearClipPlane, float farClipPlane,
                           bool reversedZBuffer);
Grid<math::types::Vector3> CreateNormalMap(const Grid<math::types::Color32>& image);

class EdgeDetector {
public:
    // The thresholds of the drawings: a fold of more than 45 degrees, a step of 2 cm.
    static constexpr double DefaultDiffNormal = std::numbers::pi / 4.0;
    static constexpr float DefaultDiffDepth = 0.02F;

    // The three maps must have one size (ArgumentError otherwise).
    EdgeDetector(const Grid<std::uint32_t>& idMap, const Grid<float>& depthMap,
                 const Grid<math::types::Vector3>& normalMap, float farClipPlane, float distancePerPixel,
                 double diffNormal = DefaultDiffNormal, float diffDepth = DefaultDiffDepth);

    std::uint32_t GetEdgeId(int x, int y) const;
    // The edge picture, columns in parallel.
    Grid<std::uint32_t> Detect() const;

    // The key of the nearest of the three pixels.
    static std::uint32_t NearColor(const PixelInfo& here, const PixelInfo& right, const PixelInfo& bottom);
    // Whether b, the right or the bottom neighbour of a, lies on a's plane within the depth threshold.
    bool IsDepthWithinLimit(const PixelInfo& a, const PixelInfo& b) const;

private:
    PixelInfo Pixel(int x, int y) const;

    const Grid<std::uint32_t>& _idMap;
    const Grid<float>& _depthMap;
    const Grid<math::types::Vector3>& _normalMap;
    float _farClipPlane;
    float _distancePerPixel;
    double _diffNormal;
    float _diffDepth;
};

}  // namespace qzr::output::drawings
