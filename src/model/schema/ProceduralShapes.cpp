#include "model/schema/ProceduralShapes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/DetectionCirclesShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/PolygonObjectShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"

namespace qzr::model::SerializationModel::ProceduralGeometryShapes {

namespace {

math::Vector3D ToMath(const Vector3D& vector) {
    return {vector.X, vector.Y, vector.Z};
}

math::Vector2D ToMath(const Vector2D& vector) {
    return math::Vector2D(vector.X, vector.Y);
}

// A list of the file's points as the geometry's.
template <class Point>
auto ToMath(const std::vector<Point>& points) {
    std::vector<decltype(ToMath(points.front()))> converted;
    converted.reserve(points.size());
    for (const Point& point : points) {
        converted.push_back(ToMath(point));
    }
    return converted;
}

// The constructor arguments of each record's definition. A record of dimensions only gives its aspect,
// its dimensions in wire order and its placement.
template <class Record>
auto DefinitionArguments(const Record& record) {
    return std::apply(
        [&](const auto&... fields) {
            return std::tuple(record.Aspect, record.*(fields.Member)..., ToMath(record.Rotation),
                              ToMath(record.Translation));
        },
        wire::MessageTable<Record>::Fields);
}

// Eccentric cones are always drawn under aspect 1, whatever the record holds; the definition takes the
// two ratios before the lengths.
auto DefinitionArguments(const ProceduralEccentricCircularCone& r) {
    return std::tuple(1, r.Angle1, r.Angle2, r.Diameter1, r.Diameter2, r.AspectRatio1, r.AspectRatio2,
                      r.Length1, r.Length2, r.Length3, ToMath(r.Rotation), ToMath(r.Translation));
}

auto DefinitionArguments(const ProceduralExtrudedSolid& r) {
    return std::tuple(r.Aspect, r.BSplineDegree, r.Length, ToMath(r.Vertices), ToMath(r.Rotation),
                      ToMath(r.Translation));
}

auto DefinitionArguments(const ProceduralPolygonObject& r) {
    return std::tuple(r.Aspect, ToMath(r.Vertices1), ToMath(r.Vertices2));
}

auto DefinitionArguments(const ProceduralRotationalSolid& r) {
    return std::tuple(r.Aspect, r.BSplineDegree, r.Angle, ToMath(r.Vertices), ToMath(r.Rotation),
                      ToMath(r.Translation));
}

auto DefinitionArguments(const ProceduralDetectionCircles& r) {
    // The three lists are parallel; a damaged record with lists of different lengths gives the circles
    // that all three describe.
    const std::size_t count = std::min({r.Radiuses.size(), r.Normals.size(), r.Translations.size()});
    auto circles = std::make_shared<std::vector<math::Circle3D>>();
    circles->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        circles->emplace_back(ToMath(r.Translations[i]), ToMath(r.Normals[i]), r.Radiuses[i]);
    }
    return std::tuple(r.Aspect, std::move(circles));
}

auto DefinitionArguments(const ProceduralLine& r) {
    return std::tuple(r.Aspect, ToMath(r.Vertices), ToMath(r.Rotation), ToMath(r.Translation));
}

}  // namespace

template <class Record, class Definition>
std::shared_ptr<math::ShapeDefinition> ProceduralShape<Record, Definition>::GetShapeDefinition() const {
    return std::apply(
        [](auto&&... arguments) {
            return std::make_shared<Definition>(std::forward<decltype(arguments)>(arguments)...);
        },
        DefinitionArguments(static_cast<const Record&>(*this)));
}

template <class Record, class Definition>
math::ShapeDefinition* ProceduralShape<Record, Definition>::EmplaceShapeDefinition(void* storage) const {
    return std::apply(
        [storage](auto&&... arguments) {
            return new (storage) Definition(std::forward<decltype(arguments)>(arguments)...);
        },
        DefinitionArguments(static_cast<const Record&>(*this)));
}

template <class Record, class Definition>
std::size_t ProceduralShape<Record, Definition>::DefinitionSize() const {
    return sizeof(Definition);
}

template <class Record, class Definition>
std::size_t ProceduralShape<Record, Definition>::DefinitionAlignment() const {
    return alignof(Definition);
}

template struct ProceduralShape<ProceduralBox, math::BoxShapeDefinition>;
template struct ProceduralShape<ProceduralCone, math::ConeShapeDefinition>;
template struct ProceduralShape<ProceduralCylinder, math::CylinderShapeDefinition>;
template struct ProceduralShape<ProceduralEccentricCircularCone, math::EccentricCircularConeShapeDefinition>;
template struct ProceduralShape<ProceduralEccentricRectangularPrism,
                                math::EccentricRectangularPrismShapeDefinition>;
template struct ProceduralShape<ProceduralEccentricTransitionElement,
                                math::EccentricTransitionElementShapeDefinition>;
template struct ProceduralShape<ProceduralExtrudedSolid, math::ExtrudedSolidShapeDefinition>;
template struct ProceduralShape<ProceduralHexagonalSolid, math::HexagonalSolidShapeDefinition>;
template struct ProceduralShape<ProceduralOctagonalSolid, math::OctagonalSolidShapeDefinition>;
template struct ProceduralShape<ProceduralPolygonObject, math::PolygonObjectShapeDefinition>;
template struct ProceduralShape<ProceduralRectangularTorus, math::RectangularTorusShapeDefinition>;
template struct ProceduralShape<ProceduralRotationalSolid, math::RotationalSolidShapeDefinition>;
template struct ProceduralShape<ProceduralSphere, math::SphereShapeDefinition>;
template struct ProceduralShape<ProceduralSphericalSegment, math::SphericalSegmentShapeDefinition>;
template struct ProceduralShape<ProceduralTorus, math::TorusShapeDefinition>;
template struct ProceduralShape<ProceduralTransitionElement, math::TransitionElementShapeDefinition>;
template struct ProceduralShape<ProceduralTriangularSolid, math::TriangularSolidShapeDefinition>;
template struct ProceduralShape<ProceduralTruncatedRectangularPrism,
                                math::TruncatedRectangularPrismShapeDefinition>;
template struct ProceduralShape<ProceduralDetectionCircles, math::DetectionCirclesShapeDefinition>;
template struct ProceduralShape<ProceduralLine, math::LineShapeDefinition>;

}  // namespace qzr::model::SerializationModel::ProceduralGeometryShapes
