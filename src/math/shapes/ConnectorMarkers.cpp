/*
 * Builds the small meshes that mark points in a model by calling the mesh functions of spheres,
 * spherical segments and cones. Marker size follows GlobalScale, and the requested quality is
 * ignored because the segment counts are fixed.
 */
#include "math/shapes/ConnectorMarkers.h"

#include <numbers>

#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"

namespace qzr::math {
namespace {

constexpr int kBallSegments = 4;

}  // namespace

template <class Derived, math::ShapeType Type>
PseudoMesh BallMarkerShapeDefinition<Derived, Type>::GetMesh(int /*quality*/) const {
    // The this-> is required: the members come from a base class that depends on the template
    // parameters, where plain names are not looked up.
    const Vector3D& r = this->_rotation;
    const Vector3D& t = this->_translation;
    return SphereShapeDefinition::PlaceSphere(this->GlobalScale / 10.0, r.X, r.Y, r.Z, t.X, t.Y, t.Z,
                                              kBallSegments, this->Color);
}

template <class Derived, math::ShapeType Type>
PseudoMesh PointMarkerShapeDefinition<Derived, Type>::GetMesh(int /*quality*/) const {
    constexpr double kPi = std::numbers::pi;
    const Vector3D& r = this->_rotation;
    const Vector3D& t = this->_translation;
    const double d = this->GlobalScale / 10.0;
    return SphericalSegmentShapeDefinition::PlaceSphericalSegment(-kPi / 2.0, kPi / 2.0, 2.0 * kPi, d,
                                                                  d * 0.5, r.X, r.Y, r.Z, t.X, t.Y, t.Z,
                                                                  kBallSegments, this->Color);
}

// The template bodies are defined in this source file, so each marker class needs its
// instantiation here; a new one without it would fail to link.
template class BallMarkerShapeDefinition<CentreOfGravityShapeDefinition, ShapeType::CentreOfGravity>;
template class BallMarkerShapeDefinition<ControlPointShapeDefinition, ShapeType::ControlPoint>;
template class PointMarkerShapeDefinition<PointShapeDefinition, ShapeType::Point>;
template class PointMarkerShapeDefinition<SmartControlPointShapeDefinition, ShapeType::SmartControlPoint>;

PseudoMesh DatumPointShapeDefinition::GetMesh(int /*quality*/) const {
    const double s = GlobalScale;
    const Vector3D& r = _rotation;
    const Vector3D& t = _translation;
    // The top diameter is 0, so both offsets are half the base diameter, as in PlaceCone. A scale
    // of 1 gives base 0.5, length 1 and offsets 0.25.
    return EccentricCircularConeShapeDefinition::PlaceEccentricCircularCone(
        0.0, 0.0, s * 0.5, 0.0, 1.0, 1.0, s, (s * 0.5) * 0.5, (s * 0.5) * 0.5, r.X, r.Y, r.Z, t.X, t.Y, t.Z,
        12, true, Color);
}

// Copies plain fields and reads no cell, so a body whose cells are empty does not make this
// constructor throw. Visibility and placement are not taken over.
CircleShapeDefinition::CircleShapeDefinition(const Body& body) {
    Name = body.Name;
    Path = body.Path;
    Aspect = body.Aspect;
    Color = body.Color;
}

PseudoMesh CircleShapeDefinition::GetMesh(int /*quality*/) const {
    throw base::NotImplementedError("A circle has no mesh");
}

}  // namespace qzr::math
