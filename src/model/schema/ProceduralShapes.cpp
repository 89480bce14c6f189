#include "model/schema/ProceduralShapes.h"

#include <algorithm>
#include <memory>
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

}  // namespace

template <class Record, class Definition>
std::shared_ptr<math::ShapeDefinition> ProceduralDimensions<Record, Definition>::GetShapeDefinition() const {
    const auto& record = static_cast<const Record&>(*this);
    return std::apply(
        [&](const auto&... fields) {
            return std::make_shared<Definition>(Aspect, record.*(fields.Member)..., ToMath(Rotation),
                                                ToMath(Translation));
        },
        wire::MessageTable<Record>::Fields);
}

template struct ProceduralDimensions<ProceduralBox, math::BoxShapeDefinition>;
template struct ProceduralDimensions<ProceduralCone, math::ConeShapeDefinition>;
template struct ProceduralDimensions<ProceduralCylinder, math::CylinderShapeDefinition>;
template struct ProceduralDimensions<ProceduralEccentricRectangularPrism,
                                     math::EccentricRectangularPrismShapeDefinition>;
template struct ProceduralDimensions<ProceduralEccentricTransitionElement,
                                     math::EccentricTransitionElementShapeDefinition>;
template struct ProceduralDimensions<ProceduralHexagonalSolid, math::HexagonalSolidShapeDefinition>;
template struct ProceduralDimensions<ProceduralOctagonalSolid, math::OctagonalSolidShapeDefinition>;
template struct ProceduralDimensions<ProceduralRectangularTorus, math::RectangularTorusShapeDefinition>;
template struct ProceduralDimensions<ProceduralSphere, math::SphereShapeDefinition>;
template struct ProceduralDimensions<ProceduralSphericalSegment, math::SphericalSegmentShapeDefinition>;
template struct ProceduralDimensions<ProceduralTorus, math::TorusShapeDefinition>;
template struct ProceduralDimensions<ProceduralTransitionElement, math::TransitionElementShapeDefinition>;
template struct ProceduralDimensions<ProceduralTriangularSolid, math::TriangularSolidShapeDefinition>;
template struct ProceduralDimensions<ProceduralTruncatedRectangularPrism,
                                     math::TruncatedRectangularPrismShapeDefinition>;

// Eccentric cones are always drawn under aspect 1, whatever the record holds; the definition takes the
// two ratios before the lengths.
std::shared_ptr<math::ShapeDefinition> ProceduralEccentricCircularCone::GetShapeDefinition() const {
    return std::make_shared<math::EccentricCircularConeShapeDefinition>(
        1, Angle1, Angle2, Diameter1, Diameter2, AspectRatio1, AspectRatio2, Length1, Length2, Length3,
        ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralExtrudedSolid::GetShapeDefinition() const {
    return std::make_shared<math::ExtrudedSolidShapeDefinition>(
        Aspect, BSplineDegree, Length, ToMath(Vertices), ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralPolygonObject::GetShapeDefinition() const {
    return std::make_shared<math::PolygonObjectShapeDefinition>(Aspect, ToMath(Vertices1), ToMath(Vertices2));
}

std::shared_ptr<math::ShapeDefinition> ProceduralRotationalSolid::GetShapeDefinition() const {
    return std::make_shared<math::RotationalSolidShapeDefinition>(
        Aspect, BSplineDegree, Angle, ToMath(Vertices), ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralDetectionCircles::GetShapeDefinition() const {
    // The three lists are parallel; a damaged record with lists of different lengths gives the circles
    // that all three describe.
    const std::size_t count = std::min({Radiuses.size(), Normals.size(), Translations.size()});
    auto circles = std::make_shared<std::vector<math::Circle3D>>();
    circles->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        circles->emplace_back(ToMath(Translations[i]), ToMath(Normals[i]), Radiuses[i]);
    }
    return std::make_shared<math::DetectionCirclesShapeDefinition>(Aspect, std::move(circles));
}

std::shared_ptr<math::ShapeDefinition> ProceduralLine::GetShapeDefinition() const {
    return std::make_shared<math::LineShapeDefinition>(Aspect, ToMath(Vertices), ToMath(Rotation),
                                                       ToMath(Translation));
}

}  // namespace qzr::model::SerializationModel::ProceduralGeometryShapes
