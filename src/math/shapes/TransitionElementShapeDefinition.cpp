#include "math/shapes/TransitionElementShapeDefinition.h"

#include "base/Errors.h"
#include "math/shapes/Body.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"

namespace qzr::math {

TransitionElementShapeDefinition::TransitionElementShapeDefinition(std::int32_t aspect, double diameter,
                                                                   double length1, double length2,
                                                                   double length3, const Vector3D& rotation,
                                                                   const Vector3D& translation)
    : Diameter(diameter), Length1(length1), Length2(length2), Length3(length3) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

TransitionElementShapeDefinition::TransitionElementShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Diameter = body.Diameter1();
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string TransitionElementShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceTransitionElement",
        {Diameter, Length1, Length2, Length3, Degrees(_rotation.X), Degrees(_rotation.Y),
         Degrees(_rotation.Z), _translation.X, _translation.Y, _translation.Z});
}

Sequence<std::string> TransitionElementShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

PseudoMesh TransitionElementShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceEccentricTransitionElement(0.0, 0.0, Diameter, Length1, Length2, Length3, 0.0, 0.0,
                                           _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                                           _translation.Y, _translation.Z, Color);
}

PseudoMesh TransitionElementShapeDefinition::PlaceTransitionElement(double d1, double l1, double l2,
                                                                    double l3, double rx, double ry,
                                                                    double rz, double tx, double ty,
                                                                    double tz, const types::Color32& color) {
    return PlaceEccentricTransitionElement(0.0, 0.0, d1, l1, l2, l3, 0.0, 0.0, rx, ry, rz, tx, ty, tz, color);
}

PseudoMesh TransitionElementShapeDefinition::PlaceEccentricTransitionElement(
    double a1, double a2, double d1, double l1, double l2, double l3, double l4, double l5, double rx,
    double ry, double rz, double tx, double ty, double tz, const types::Color32& color) {
    return EccentricTransitionElementShapeDefinition::PlaceEccentricTransitionElement(
        a1, a2, d1, l1, l2, l3, l4, l5, rx, ry, rz, tx, ty, tz, color);
}

}  // namespace qzr::math
