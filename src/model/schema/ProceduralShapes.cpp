#include "model/schema/ProceduralShapes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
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

std::vector<math::Vector3D> ToMath(const std::vector<Vector3D>& vectors) {
    std::vector<math::Vector3D> converted;
    converted.reserve(vectors.size());
    for (const Vector3D& v : vectors) {
        converted.push_back(ToMath(v));
    }
    return converted;
}

}  // namespace

std::shared_ptr<math::ShapeDefinition> ProceduralBox::GetShapeDefinition() const {
    return std::make_shared<math::BoxShapeDefinition>(Aspect, Length1, Length2, Length3, ToMath(Rotation),
                                                      ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralCone::GetShapeDefinition() const {
    return std::make_shared<math::ConeShapeDefinition>(Aspect, Diameter1, Diameter2, Length, ToMath(Rotation),
                                                       ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralCylinder::GetShapeDefinition() const {
    return std::make_shared<math::CylinderShapeDefinition>(Aspect, Diameter, Length, ToMath(Rotation),
                                                           ToMath(Translation));
}

// Eccentric cones are always drawn under aspect 1, whatever the record holds; the definition takes the
// two ratios before the lengths.
std::shared_ptr<math::ShapeDefinition> ProceduralEccentricCircularCone::GetShapeDefinition() const {
    return std::make_shared<math::EccentricCircularConeShapeDefinition>(
        1, Angle1, Angle2, Diameter1, Diameter2, AspectRatio1, AspectRatio2, Length1, Length2, Length3,
        ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralEccentricRectangularPrism::GetShapeDefinition() const {
    return std::make_shared<math::EccentricRectangularPrismShapeDefinition>(
        Aspect, Angle1, Angle2, Length1, Length2, Length3, Length4, Length5, Length6, Length7,
        ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralEccentricTransitionElement::GetShapeDefinition() const {
    return std::make_shared<math::EccentricTransitionElementShapeDefinition>(
        Aspect, Angle1, Angle2, Diameter, Length1, Length2, Length3, Length4, Length5, ToMath(Rotation),
        ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralExtrudedSolid::GetShapeDefinition() const {
    std::vector<math::Vector2D> profile;
    profile.reserve(Vertices.size());
    for (const Vector2D& v : Vertices) {
        profile.emplace_back(v.X, v.Y);
    }
    return std::make_shared<math::ExtrudedSolidShapeDefinition>(
        Aspect, BSplineDegree, Length, std::move(profile), ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralHexagonalSolid::GetShapeDefinition() const {
    return std::make_shared<math::HexagonalSolidShapeDefinition>(Aspect, Length1, Length4, ToMath(Rotation),
                                                                 ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralOctagonalSolid::GetShapeDefinition() const {
    return std::make_shared<math::OctagonalSolidShapeDefinition>(Aspect, Length1, Length4, ToMath(Rotation),
                                                                 ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralPolygonObject::GetShapeDefinition() const {
    return std::make_shared<math::PolygonObjectShapeDefinition>(Aspect, ToMath(Vertices1), ToMath(Vertices2));
}

std::shared_ptr<math::ShapeDefinition> ProceduralRectangularTorus::GetShapeDefinition() const {
    return std::make_shared<math::RectangularTorusShapeDefinition>(Aspect, Angle, Length1, Length2, Radius,
                                                                   ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralRotationalSolid::GetShapeDefinition() const {
    std::vector<math::Vector2D> profile;
    profile.reserve(Vertices.size());
    for (const Vector2D& v : Vertices) {
        profile.emplace_back(v.X, v.Y);
    }
    return std::make_shared<math::RotationalSolidShapeDefinition>(
        Aspect, BSplineDegree, Angle, std::move(profile), ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralSphere::GetShapeDefinition() const {
    return std::make_shared<math::SphereShapeDefinition>(Aspect, Diameter, ToMath(Rotation),
                                                         ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralSphericalSegment::GetShapeDefinition() const {
    return std::make_shared<math::SphericalSegmentShapeDefinition>(
        Aspect, Angle1, Angle2, Angle3, Diameter, Radius, ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralTorus::GetShapeDefinition() const {
    return std::make_shared<math::TorusShapeDefinition>(Aspect, Angle, Diameter, Radius, ToMath(Rotation),
                                                        ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralTransitionElement::GetShapeDefinition() const {
    return std::make_shared<math::TransitionElementShapeDefinition>(
        Aspect, Diameter, Length1, Length2, Length3, ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralTriangularSolid::GetShapeDefinition() const {
    return std::make_shared<math::TriangularSolidShapeDefinition>(Aspect, Length1, Length2, Length3,
                                                                  ToMath(Rotation), ToMath(Translation));
}

std::shared_ptr<math::ShapeDefinition> ProceduralTruncatedRectangularPrism::GetShapeDefinition() const {
    return std::make_shared<math::TruncatedRectangularPrismShapeDefinition>(
        Aspect, Length1, Length2, Length3, Length4, Length5, ToMath(Rotation), ToMath(Translation));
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
