/*
 * Describes a cone by two diameters and a length, and derives circles, a centre line, apex points
 * and a mesh from them. Circles and corner points share one diameter limit, which decides whether
 * an end counts as a disc or a point. The three geometry sequences stay empty when a value is not
 * finite, while the mesh is delegated to the eccentric cone.
 */
#include "math/shapes/ConeShapeDefinition.h"

#include <algorithm>
#include <cmath>

#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"

namespace qzr::math {

namespace {

// The limit itself still counts as a circle, since the circle tests use >= and the point tests use
// <.
constexpr double kMinimumDiameter = 0.001;

}  // namespace

ConeShapeDefinition::ConeShapeDefinition(std::int32_t aspect, double diameter1, double diameter2,
                                         double length, const Vector3D& rotation, const Vector3D& translation)
    : Diameter1(diameter1), Diameter2(diameter2), Length(length) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

ConeShapeDefinition::ConeShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Diameter1 = body.Diameter1();
    Diameter2 = body.Diameter2();
    Length = body.Length1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string ConeShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceCone",
        {Diameter1, Diameter2, Length, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z),
         _translation.X, _translation.Y, _translation.Z});
}

// One NaN or infinity among the nine values is enough to return false. GetMesh does not ask this
// method.
bool ConeShapeDefinition::HasFiniteValues() const {
    const double values[] = {Diameter1,   Diameter2,      Length,         _rotation.X,   _rotation.Y,
                             _rotation.Z, _translation.X, _translation.Y, _translation.Z};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

Sequence<std::string> ConeShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Circle3D> ConeShapeDefinition::GetCircles() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    // The axis is a direction, so it is only rotated; the translation is added to the circle
    // centres below.
    const Vector3D axis = Helper::GetTransformationMatrix(_rotation, Vector3D::Zero).Rotate(Vector3D::Right);
    if (Diameter1 >= kMinimumDiameter) {
        // Both normals point out of the solid. An unturned cone at the origin with diameters 2 and
        // 1 and length 3 gives radius 1 facing -x at the origin, and radius 0.5 facing +x at (3,
        // 0, 0).
        co_yield Circle3D(_translation, -axis, Diameter1 / 2.0);
    }
    if (Diameter2 >= kMinimumDiameter) {
        co_yield Circle3D(_translation + Length * axis, axis, Diameter2 / 2.0);
    }
}

Sequence<Polygon3D> ConeShapeDefinition::GetEdges() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    co_yield Segment(m.Transform(Vector3D::Zero), m.Transform(Vector3D(Length, 0.0, 0.0)),
                     DetectionEdgeType::CenterLine);
}

Sequence<Vector3D> ConeShapeDefinition::GetCornerPoints() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    // This is the counterpart of the test in GetCircles: with finite values each end gives either
    // a circle or a point.
    if (Diameter1 < kMinimumDiameter) {
        co_yield m.Transform(Vector3D::Zero);
    }
    if (Diameter2 < kMinimumDiameter) {
        co_yield m.Transform(Vector3D(Length, 0.0, 0.0));
    }
}

PseudoMesh ConeShapeDefinition::GetMesh(int quality) const {
    return PlaceCone(Diameter1, Diameter2, Length, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                     _translation.Y, _translation.Z, quality, true, Color);
}

PseudoMesh ConeShapeDefinition::PlaceCone(double d1, double d2, double l1, double rx, double ry, double rz,
                                          double tx, double ty, double tz, int edges, bool showCaps,
                                          const types::Color32& color) {
    // Half the difference of the diameters goes in as both offsets, which keeps the two ends on
    // one axis. Diameters 2 and 1 give 0.5; a wider top gives a negative value.
    const double l2 = (d1 - d2) * 0.5;
    return EccentricCircularConeShapeDefinition::PlaceEccentricCircularCone(
        0.0, 0.0, d1, d2, 1.0, 1.0, l1, l2, l2, rx, ry, rz, tx, ty, tz, edges, showCaps, color);
}

}  // namespace qzr::math
