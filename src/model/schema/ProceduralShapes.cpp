#include "model/schema/ProceduralShapes.h"

#include <string>

#include "core/Errors.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"

namespace qzr::model::SerializationModel::ProceduralGeometryShapes {

namespace {

math::Vector3D ToMath(const Vector3D& vector) {
    return {vector.X, vector.Y, vector.Z};
}

// The definitions of these kinds are not part of the shape library yet; the node reader leaves such
// shapes out instead of failing the whole node.
[[noreturn]] void NoDefinition(const char* kind) {
    throw core::NotSupportedError(std::string("There is no shape definition for ") + kind + " records yet");
}

}  // namespace

std::unique_ptr<math::ShapeDefinition> ProceduralBox::GetShapeDefinition() const {
    return std::make_unique<math::BoxShapeDefinition>(Aspect, Length1, Length2, Length3, ToMath(Rotation),
                                                      ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralCone::GetShapeDefinition() const {
    return std::make_unique<math::ConeShapeDefinition>(Aspect, Diameter1, Diameter2, Length, ToMath(Rotation),
                                                       ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralCylinder::GetShapeDefinition() const {
    return std::make_unique<math::CylinderShapeDefinition>(Aspect, Diameter, Length, ToMath(Rotation),
                                                           ToMath(Translation));
}

// Eccentric cones are always drawn under aspect 1, whatever the record holds; the definition takes the
// two ratios before the lengths.
std::unique_ptr<math::ShapeDefinition> ProceduralEccentricCircularCone::GetShapeDefinition() const {
    return std::make_unique<math::EccentricCircularConeShapeDefinition>(
        1, Angle1, Angle2, Diameter1, Diameter2, AspectRatio1, AspectRatio2, Length1, Length2, Length3,
        ToMath(Rotation), ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralEccentricRectangularPrism::GetShapeDefinition() const {
    return std::make_unique<math::EccentricRectangularPrismShapeDefinition>(
        Aspect, Angle1, Angle2, Length1, Length2, Length3, Length4, Length5, Length6, Length7, ToMath(Rotation),
        ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralEccentricTransitionElement::GetShapeDefinition() const {
    return std::make_unique<math::EccentricTransitionElementShapeDefinition>(
        Aspect, Angle1, Angle2, Diameter, Length1, Length2, Length3, Length4, Length5, ToMath(Rotation),
        ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralExtrudedSolid::GetShapeDefinition() const {
    NoDefinition("ProceduralExtrudedSolid");
}

std::unique_ptr<math::ShapeDefinition> ProceduralHexagonalSolid::GetShapeDefinition() const {
    return std::make_unique<math::HexagonalSolidShapeDefinition>(Aspect, Length1, Length4, ToMath(Rotation),
                                                                 ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralOctagonalSolid::GetShapeDefinition() const {
    return std::make_unique<math::OctagonalSolidShapeDefinition>(Aspect, Length1, Length4, ToMath(Rotation),
                                                                 ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralPolygonObject::GetShapeDefinition() const {
    NoDefinition("ProceduralPolygonObject");
}

std::unique_ptr<math::ShapeDefinition> ProceduralRectangularTorus::GetShapeDefinition() const {
    return std::make_unique<math::RectangularTorusShapeDefinition>(Aspect, Angle, Length1, Length2, Radius,
                                                                   ToMath(Rotation), ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralRotationalSolid::GetShapeDefinition() const {
    NoDefinition("ProceduralRotationalSolid");
}

std::unique_ptr<math::ShapeDefinition> ProceduralSphere::GetShapeDefinition() const {
    return std::make_unique<math::SphereShapeDefinition>(Aspect, Diameter, ToMath(Rotation),
                                                         ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralSphericalSegment::GetShapeDefinition() const {
    return std::make_unique<math::SphericalSegmentShapeDefinition>(
        Aspect, Angle1, Angle2, Angle3, Diameter, Radius, ToMath(Rotation), ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralTorus::GetShapeDefinition() const {
    return std::make_unique<math::TorusShapeDefinition>(Aspect, Angle, Diameter, Radius, ToMath(Rotation),
                                                        ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralTransitionElement::GetShapeDefinition() const {
    return std::make_unique<math::TransitionElementShapeDefinition>(Aspect, Diameter, Length1, Length2, Length3,
                                                                    ToMath(Rotation), ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralTriangularSolid::GetShapeDefinition() const {
    return std::make_unique<math::TriangularSolidShapeDefinition>(Aspect, Length1, Length2, Length3,
                                                                  ToMath(Rotation), ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralTruncatedRectangularPrism::GetShapeDefinition() const {
    return std::make_unique<math::TruncatedRectangularPrismShapeDefinition>(
        Aspect, Length1, Length2, Length3, Length4, Length5, ToMath(Rotation), ToMath(Translation));
}

std::unique_ptr<math::ShapeDefinition> ProceduralDetectionCircles::GetShapeDefinition() const {
    NoDefinition("ProceduralDetectionCircles");
}

std::unique_ptr<math::ShapeDefinition> ProceduralLine::GetShapeDefinition() const {
    NoDefinition("ProceduralLine");
}

}  // namespace qzr::model::SerializationModel::ProceduralGeometryShapes
