#include "math/shapes/SphereShapeDefinition.h"

#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"

namespace qzr::math {

SphereShapeDefinition::SphereShapeDefinition(std::int32_t aspect, double diameter, const Vector3D& rotation,
                                             const Vector3D& translation)
    : Diameter(diameter) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

SphereShapeDefinition::SphereShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Diameter = body.Diameter1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string SphereShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceSphere",
        {Diameter, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X,
         _translation.Y, _translation.Z});
}

Sequence<std::string> SphereShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Vector3D> SphereShapeDefinition::GetCornerPoints() const {
    const Vector3D centre =
        Helper::GetTransformationMatrix(_rotation, _translation).Transform(Vector3D::Zero);
    if (std::isfinite(centre.X) && std::isfinite(centre.Y) && std::isfinite(centre.Z)) {
        co_yield centre;
    }
}

PseudoMesh SphereShapeDefinition::GetMesh(int quality) const {
    return PlaceSphere(Diameter, _rotation.X, _rotation.Y, _rotation.Z, _translation.X, _translation.Y,
                       _translation.Z, quality, Color);
}

PseudoMesh SphereShapeDefinition::PlaceSphere(double d1, double rx, double ry, double rz, double tx,
                                              double ty, double tz, int edges, const types::Color32& color) {
    return SphericalSegmentShapeDefinition::PlaceSphericalSegment(
        -std::numbers::pi / 2.0, std::numbers::pi / 2.0, 2.0 * std::numbers::pi, d1, d1 * 0.5, rx, ry, rz, tx,
        ty, tz, edges, color);
}

}  // namespace qzr::math
