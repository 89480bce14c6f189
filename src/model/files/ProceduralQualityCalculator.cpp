#include "model/files/ProceduralQualityCalculator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "base/Errors.h"
#include "math/algebra/MathD.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"

namespace qzr::model {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr std::int32_t kDefaultQuality = 16;

const std::vector<DiameterQualitySample>& Samples() {
    static const auto samples = ProceduralQualityCalculator::GenerateDiameterQualitySamples();
    return samples;
}

bool IsUsableSize(double value) {
    return std::isfinite(value) && value >= 0.0;
}

template <class D>
const D& As(const math::ShapeDefinition& shape) {
    const auto* typed = dynamic_cast<const D*>(&shape);
    if (typed == nullptr) {
        throw base::InvalidOperationError("Shape of type " +
                                          std::to_string(static_cast<int>(shape.ShapeType())) +
                                          " is not of the class its type names");
    }
    return *typed;
}

}  // namespace

std::vector<DiameterQualitySample> ProceduralQualityCalculator::GenerateDiameterQualitySamples() {
    std::vector<DiameterQualitySample> samples{{0.0, 0},  {0.001, 3}, {0.02, 6}, {0.06, 8}, {0.15, 10},
                                               {0.4, 12}, {1.5, 14},  {3.0, 16}, {10.0, 20}};
    std::sort(samples.begin(), samples.end());
    return samples;
}

std::int32_t ProceduralQualityCalculator::CalculateMaximumCylinderQuality(double rasterSize,
                                                                          double diameter) {
    const auto& samples = Samples();
    const double key = diameter - rasterSize * 0.5;
    if (std::isnan(key)) {
        return samples.front().Quality;
    }
    const auto found = std::lower_bound(samples.begin(), samples.end(), DiameterQualitySample{key, 0});
    if (found != samples.end() && found->Diameter == key) {
        return found->Quality;
    }
    return found == samples.begin() ? samples.front().Quality : std::prev(found)->Quality;
}

std::int32_t ProceduralQualityCalculator::CalculateCylinderQuality(double rasterSize, double diameter) {
    if (!IsUsableSize(rasterSize) || !IsUsableSize(diameter)) {
        return 0;
    }
    std::int32_t raw = kDefaultQuality;
    if (rasterSize != 0.0) {
        // Saturates instead of overflowing when the raster size is tiny against the diameter.
        raw = math::MathD::RoundToInt(diameter / (rasterSize * 0.25));
        if (raw == 1 || raw == 2) {
            raw = 3;
        }
    }
    return std::max(0, std::min(raw, CalculateMaximumCylinderQuality(rasterSize, diameter)));
}

std::int32_t ProceduralQualityCalculator::CalculateConeQuality(double rasterSize, double diameter1,
                                                               double diameter2) {
    return CalculateCylinderQuality(rasterSize, std::max(diameter1, diameter2));
}

std::int32_t ProceduralQualityCalculator::CalculateBoxQuality(double rasterSize, double largeLengthA,
                                                              double largeLengthB) {
    const double minimum = rasterSize * 0.5;
    return largeLengthA >= minimum && largeLengthB >= minimum ? kDefaultQuality : 0;
}

std::int32_t ProceduralQualityCalculator::CalculateBoxQuality(double rasterSize, double length1,
                                                              double length2, double length3) {
    if (!(length1 > length2) && !(length1 > length3)) {
        return CalculateBoxQuality(rasterSize, length2, length3);
    }
    return CalculateBoxQuality(rasterSize, length1, std::max(length2, length3));
}

std::int32_t ProceduralQualityCalculator::CalculateBoxQuality(double rasterSize,
                                                              std::span<const double> lengths) {
    if (lengths.size() < 2) {
        return 0;
    }
    double largest = lengths.front();
    double second = -kLargest;
    for (const double length : lengths) {
        if (length > largest) {
            second = largest;
            largest = length;
        } else if (length != largest && length > second) {
            second = length;
        }
    }
    return CalculateBoxQuality(rasterSize, largest, second);
}

std::int32_t ProceduralQualityCalculator::CalculateBoxQuality(double rasterSize,
                                                              const math::BoxShapeDefinition& box) {
    return CalculateBoxQuality(rasterSize, box.Length1, box.Length2, box.Length3);
}

std::int32_t ProceduralQualityCalculator::CalculateTorusQuality(double rasterSize,
                                                                const math::TorusShapeDefinition& torus) {
    return CalculateCylinderQuality(rasterSize, std::max(torus.Diameter, torus.Radius));
}

std::int32_t ProceduralQualityCalculator::CalculateRectangularTorusQuality(
    double rasterSize, const math::RectangularTorusShapeDefinition& torus) {
    const double section = std::sqrt(torus.Length1 * torus.Length1 + torus.Length2 * torus.Length2);
    return CalculateCylinderQuality(rasterSize, std::max(section, torus.Radius));
}

std::int32_t ProceduralQualityCalculator::CalculateSphericalSegmentQuality(
    double rasterSize, const math::SphericalSegmentShapeDefinition& segment) {
    return CalculateCylinderQuality(rasterSize, std::max(segment.Diameter, 2.0 * segment.Radius));
}

std::int32_t ProceduralQualityCalculator::CalculateExtrudedSolidQuality(
    double rasterSize, std::span<const math::Vector2D> profile, double length) {
    double minX = kLargest;
    double maxX = -kLargest;
    double minY = kLargest;
    double maxY = -kLargest;
    for (const auto& vertex : profile) {
        minX = std::min(minX, vertex.X);
        maxX = std::max(maxX, vertex.X);
        minY = std::min(minY, vertex.Y);
        maxY = std::max(maxY, vertex.Y);
    }
    // An empty profile has widths of minus infinity and is never drawn.
    return CalculateBoxQuality(rasterSize, maxX - minX, maxY - minY, length);
}

std::int32_t ProceduralQualityCalculator::CalculateLineQuality(double rasterSize,
                                                               std::span<const math::Vector3D> vertices) {
    if (vertices.empty()) {
        return 0;
    }
    math::Vector3D minimum = vertices.front();
    math::Vector3D maximum = vertices.front();
    for (const auto& vertex : vertices) {
        minimum = {std::min(minimum.X, vertex.X), std::min(minimum.Y, vertex.Y),
                   std::min(minimum.Z, vertex.Z)};
        maximum = {std::max(maximum.X, vertex.X), std::max(maximum.Y, vertex.Y),
                   std::max(maximum.Z, vertex.Z)};
    }
    return CalculateBoxQuality(rasterSize, maximum.X - minimum.X, maximum.Y - minimum.Y,
                               maximum.Z - minimum.Z);
}

std::int32_t ProceduralQualityCalculator::CalculateRotationalSolidQuality(
    double rasterSize, std::span<const math::Vector2D> profile) {
    double radius = 0.0;
    for (const auto& vertex : profile) {
        radius = std::max(radius, std::abs(vertex.Y));
    }
    return CalculateCylinderQuality(rasterSize, 2.0 * radius);
}

std::int32_t ProceduralQualityCalculator::CalculateQuality(double rasterSize,
                                                           const math::ShapeDefinition& shape) {
    const auto type = shape.ShapeType();
    switch (type) {
        case math::ShapeType::Box:
            return CalculateBoxQuality(rasterSize, As<math::BoxShapeDefinition>(shape));
        case math::ShapeType::Cone: {
            const auto& cone = As<math::ConeShapeDefinition>(shape);
            return CalculateConeQuality(rasterSize, cone.Diameter1, cone.Diameter2);
        }
        case math::ShapeType::Cylinder:
            return CalculateCylinderQuality(rasterSize, As<math::CylinderShapeDefinition>(shape).Diameter);
        case math::ShapeType::EccentricCircularCone: {
            const auto& cone = As<math::EccentricCircularConeShapeDefinition>(shape);
            return CalculateConeQuality(rasterSize, cone.Diameter1, cone.Diameter2);
        }
        case math::ShapeType::RectangularTorus:
            return CalculateRectangularTorusQuality(rasterSize,
                                                    As<math::RectangularTorusShapeDefinition>(shape));
        case math::ShapeType::SphericalSegment:
            return CalculateSphericalSegmentQuality(rasterSize,
                                                    As<math::SphericalSegmentShapeDefinition>(shape));
        case math::ShapeType::Sphere:
            return CalculateCylinderQuality(rasterSize, As<math::SphereShapeDefinition>(shape).Diameter);
        case math::ShapeType::Torus:
            return CalculateTorusQuality(rasterSize, As<math::TorusShapeDefinition>(shape));
        case math::ShapeType::ExtrudedSolid: {
            const auto& extrusion = As<math::ExtrudedSolidShapeDefinition>(shape);
            return CalculateExtrudedSolidQuality(rasterSize, extrusion.Vertices, extrusion.Length);
        }
        case math::ShapeType::Line:
            return CalculateLineQuality(rasterSize, As<math::LineShapeDefinition>(shape).Vertices);
        case math::ShapeType::RotationalSolid:
            return CalculateRotationalSolidQuality(rasterSize,
                                                   As<math::RotationalSolidShapeDefinition>(shape).Vertices);
        case math::ShapeType::EccentricRectangularPrism: {
            const auto& prism = As<math::EccentricRectangularPrismShapeDefinition>(shape);
            const std::array<double, 7> lengths{prism.Length1, prism.Length2, prism.Length3, prism.Length4,
                                                prism.Length5, prism.Length6, prism.Length7};
            return CalculateBoxQuality(rasterSize, lengths);
        }
        case math::ShapeType::EccentricTransitionElement:
            return CalculateCylinderQuality(
                rasterSize, As<math::EccentricTransitionElementShapeDefinition>(shape).Diameter);
        case math::ShapeType::HexagonalSolid:
            return CalculateCylinderQuality(rasterSize,
                                            2.0 * As<math::HexagonalSolidShapeDefinition>(shape).Length4);
        case math::ShapeType::OctagonalSolid:
            return CalculateCylinderQuality(rasterSize,
                                            2.0 * As<math::OctagonalSolidShapeDefinition>(shape).Length4);
        case math::ShapeType::TransitionElement:
            return CalculateCylinderQuality(rasterSize,
                                            As<math::TransitionElementShapeDefinition>(shape).Diameter);
        case math::ShapeType::TriangularSolid: {
            const auto& wedge = As<math::TriangularSolidShapeDefinition>(shape);
            return CalculateBoxQuality(rasterSize, wedge.Length1, wedge.Length2, wedge.Length3);
        }
        case math::ShapeType::TruncatedRectangularPrism: {
            const auto& prism = As<math::TruncatedRectangularPrismShapeDefinition>(shape);
            const std::array<double, 5> lengths{prism.Length1, prism.Length2, prism.Length3, prism.Length4,
                                                prism.Length5};
            return CalculateBoxQuality(rasterSize, lengths);
        }
        default:
            return kDefaultQuality;
    }
}

}  // namespace qzr::model
