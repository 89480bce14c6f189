#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"

namespace qzr::math {
class ShapeDefinition;
class BoxShapeDefinition;
class TorusShapeDefinition;
class RectangularTorusShapeDefinition;
class SphericalSegmentShapeDefinition;
}  // namespace qzr::math

namespace qzr::model {

struct DiameterQualitySample {
    double Diameter = 0;
    std::int32_t Quality = 0;

    friend bool operator<(const DiameterQualitySample& a, const DiameterQualitySample& b) {
        return a.Diameter < b.Diameter;
    }
};

// The number of edges around the round sections of a shape at one level of detail, from the shape's
// size against the level's raster size. 0 means the shape is too small to be drawn at that level. Pure
// and allocation-free (but for the small length lists of the prism rules): it runs for every shape of
// every procedural part at every level change, on worker threads.
//
// Dimensions come straight from model files, so every rule is total: a dimension or raster size that is
// not a finite non-negative number gives 0 instead of a garbage or negative quality.
class ProceduralQualityCalculator {
public:
    ProceduralQualityCalculator() = delete;

    // Dispatches on the shape's type. A shape whose class does not match its reported type, or a kind
    // whose definition this build cannot make, is a failure of the caller's conversion.
    static std::int32_t CalculateQuality(double rasterSize, const math::ShapeDefinition& shape);

    // The rule for round shapes: diameter over a quarter raster cell, 1 and 2 raised to 3, capped by
    // the sample table. A raster size of exactly 0 (sketch items) asks for 16 before the cap.
    static std::int32_t CalculateCylinderQuality(double rasterSize, double diameter);
    // The table sample at diameter - rasterSize / 2: exact match, else the largest sample below, else
    // the first (quality 0).
    static std::int32_t CalculateMaximumCylinderQuality(double rasterSize, double diameter);
    static std::int32_t CalculateConeQuality(double rasterSize, double diameter1, double diameter2);

    // 16 when the two largest lengths reach half a raster cell, else 0. The three-lengths form counts a
    // repeated maximum twice; the list form does not (5, 5, 1 has 1 as its second value).
    static std::int32_t CalculateBoxQuality(double rasterSize, const math::BoxShapeDefinition& box);
    static std::int32_t CalculateBoxQuality(double rasterSize, double length1, double length2,
                                            double length3);
    static std::int32_t CalculateBoxQuality(double rasterSize, std::span<const double> lengths);
    static std::int32_t CalculateBoxQuality(double rasterSize, double largeLengthA, double largeLengthB);

    static std::int32_t CalculateTorusQuality(double rasterSize, const math::TorusShapeDefinition& torus);
    static std::int32_t CalculateRectangularTorusQuality(double rasterSize,
                                                         const math::RectangularTorusShapeDefinition& torus);
    static std::int32_t CalculateSphericalSegmentQuality(
        double rasterSize, const math::SphericalSegmentShapeDefinition& segment);
    // The rules of the profile and polyline kinds, on the values their definitions hold.
    static std::int32_t CalculateExtrudedSolidQuality(double rasterSize,
                                                      std::span<const math::Vector2D> profile, double length);
    static std::int32_t CalculateLineQuality(double rasterSize, std::span<const math::Vector3D> vertices);
    static std::int32_t CalculateRotationalSolidQuality(double rasterSize,
                                                        std::span<const math::Vector2D> profile);

    // The nine samples, ascending by diameter.
    static std::vector<DiameterQualitySample> GenerateDiameterQualitySamples();
};

}  // namespace qzr::model
