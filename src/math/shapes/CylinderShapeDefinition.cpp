#include "math/shapes/CylinderShapeDefinition.h"

#include <algorithm>
#include <cmath>

#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"

namespace qzr::math {

CylinderShapeDefinition::CylinderShapeDefinition(std::int32_t aspect, double diameter, double length,
                                                 const Vector3D& rotation, const Vector3D& translation)
    : Diameter(diameter), Length(length) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

CylinderShapeDefinition::CylinderShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Diameter = body.Diameter1();
    Length = body.Length1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string CylinderShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceCylinder",
        {Diameter, Length, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X,
         _translation.Y, _translation.Z});
}

bool CylinderShapeDefinition::HasFiniteValues() const {
    const double values[] = {Diameter,    Length,         _rotation.X,    _rotation.Y,
                             _rotation.Z, _translation.X, _translation.Y, _translation.Z};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

// The centre line ends (when asked), then the rim points at -Y, +Y, -Z, +Z of the base and of the top.
std::vector<Vector3D> CylinderShapeDefinition::PlacedPoints(bool withCentreLine) const {
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    const double r = Diameter / 2.0;
    const double l = Length;
    std::vector<Vector3D> points;
    points.reserve(10);
    if (withCentreLine) {
        points.push_back(m.Transform(Vector3D(0.0, 0.0, 0.0)));
        points.push_back(m.Transform(Vector3D(l, 0.0, 0.0)));
    }
    for (const double x : {0.0, l}) {
        points.push_back(m.Transform(Vector3D(x, -r, 0.0)));
        points.push_back(m.Transform(Vector3D(x, r, 0.0)));
        points.push_back(m.Transform(Vector3D(x, 0.0, -r)));
        points.push_back(m.Transform(Vector3D(x, 0.0, r)));
    }
    return points;
}

Sequence<std::string> CylinderShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Circle3D> CylinderShapeDefinition::GetCircles() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Vector3D axis = Helper::GetTransformationMatrix(_rotation, Vector3D::Zero).Rotate(Vector3D::Right);
    co_yield Circle3D(_translation, -axis, Diameter / 2.0);
    co_yield Circle3D(_translation + Length * axis, axis, Diameter / 2.0);
}

Sequence<Polygon3D> CylinderShapeDefinition::GetEdges() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const std::vector<Vector3D> p = PlacedPoints(true);
    co_yield Segment(p[0], p[1], DetectionEdgeType::CenterLine);
    for (std::size_t side = 0; side < 4; ++side) {
        co_yield Segment(p[2 + side], p[6 + side], DetectionEdgeType::Default);
    }
}

Sequence<Vector3D> CylinderShapeDefinition::GetCornerPoints() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const std::vector<Vector3D> points = PlacedPoints(false);
    for (const Vector3D& point : points) {
        co_yield point;
    }
}

PseudoMesh CylinderShapeDefinition::GetMesh(int quality) const {
    return PlaceCylinder(Diameter, Length, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                         _translation.Y, _translation.Z, quality, true, Color);
}

PseudoMesh CylinderShapeDefinition::PlaceCylinder(double d1, double l1, double rx, double ry, double rz,
                                                  double tx, double ty, double tz, int edges, bool showCaps,
                                                  const types::Color32& color) {
    const double l2 = (d1 - d1) * 0.5;
    return EccentricCircularConeShapeDefinition::PlaceEccentricCircularCone(
        0.0, 0.0, d1, d1, 1.0, 1.0, l1, l2, l2, rx, ry, rz, tx, ty, tz, edges, showCaps, color);
}

}  // namespace qzr::math
