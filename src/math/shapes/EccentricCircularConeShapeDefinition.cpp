#include "math/shapes/EccentricCircularConeShapeDefinition.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

constexpr double kMinimumDiameter = 0.001;

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

EccentricCircularConeShapeDefinition::EccentricCircularConeShapeDefinition(
    std::int32_t aspect, double angle1, double angle2, double diameter1, double diameter2,
    double aspectRatio1, double aspectRatio2, double length1, double length2, double length3,
    const Vector3D& rotation, const Vector3D& translation)
    : Angle1(angle1),
      Angle2(angle2),
      Diameter1(diameter1),
      Diameter2(diameter2),
      AspectRatio1(aspectRatio1),
      AspectRatio2(aspectRatio2),
      Length1(length1),
      Length2(length2),
      Length3(length3) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

EccentricCircularConeShapeDefinition::EccentricCircularConeShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Angle1 = body.Angle1();
    Angle2 = body.Angle2();
    Diameter1 = body.Diameter1();
    Diameter2 = body.Diameter2();
    AspectRatio1 = body.AspectRatio1();
    AspectRatio2 = body.AspectRatio2();
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string EccentricCircularConeShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceEccentricCircularCone",
        {Degrees(Angle1), Degrees(Angle2), Diameter1, Diameter2, AspectRatio1, AspectRatio2, Length1, Length2,
         Length3, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X,
         _translation.Y, _translation.Z});
}

bool EccentricCircularConeShapeDefinition::HasFiniteValues() const {
    return AllFinite({Diameter1, Diameter2, Length1, Length2, Length3, _rotation.X, _rotation.Y, _rotation.Z,
                      _translation.X, _translation.Y, _translation.Z});
}

Vector3D EccentricCircularConeShapeDefinition::TopCentre() const {
    const double k = (Diameter1 - Diameter2) * 0.5;
    return {Length1, Length2 - k, Length3 - k};
}

Sequence<std::string> EccentricCircularConeShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Circle3D> EccentricCircularConeShapeDefinition::GetCircles() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    co_yield Circle3D(m.Transform(Vector3D::Zero), m.Rotate(Vector3D::Left), Diameter1 / 2.0);
    co_yield Circle3D(m.Transform(TopCentre()), m.Rotate(Vector3D::Right), Diameter2 / 2.0);
}

Sequence<Polygon3D> EccentricCircularConeShapeDefinition::GetEdges() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    co_yield Segment(m.Transform(Vector3D::Zero), m.Transform(TopCentre()), DetectionEdgeType::Default);
}

Sequence<Vector3D> EccentricCircularConeShapeDefinition::GetCornerPoints() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    co_yield m.Transform(Vector3D::Zero);
    co_yield m.Transform(TopCentre());
}

PseudoMesh EccentricCircularConeShapeDefinition::GetMesh(int quality) const {
    return PlaceEccentricCircularCone(Angle1, Angle2, Diameter1, Diameter2, AspectRatio1, AspectRatio2,
                                      Length1, Length2, Length3, _rotation.X, _rotation.Y, _rotation.Z,
                                      _translation.X, _translation.Y, _translation.Z, quality, true, Color);
}

PseudoMesh EccentricCircularConeShapeDefinition::PlaceEccentricCircularCone(
    double a1, double a2, double d1, double d2, double ar1, double ar2, double l1, double l2, double l3,
    double rx, double ry, double rz, double tx, double ty, double tz, int edges, bool showCaps,
    const types::Color32& color) {
    DimensionCheck check("PlaceEccentricCircularCone");
    // Diameters below the smallest one are raised to it and a negative length meshes towards -X (the
    // winding follows the sign), as symbol formulas may give them; only values that are no number at all
    // leave the mesh empty.
    check.Finite("d1", d1).Finite("d2", d2).Finite("l1", l1);
    check.Finite("ar1", ar1).Finite("ar2", ar2).Finite("a1", a1).Finite("a2", a2);
    check.Finite("l2", l2).Finite("l3", l3);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed() || edges < 1) {
        return {};
    }

    const int e = edges;
    const double d1c = std::max(d1, kMinimumDiameter);
    const double d2c = std::max(d2, kMinimumDiameter);
    const double r1 = d1c / 2.0;
    const double r2 = d2c / 2.0;
    const double offset = (d1c - d2c) * 0.5;
    const Vector3D baseCentre(0.0, 0.0, 0.0);
    const Vector3D topCentre(l1, l2 - offset, l3 - offset);
    const double sinA1 = std::sin(a1), cosA1 = std::cos(a1);
    const double sinA2 = std::sin(a2), cosA2 = std::cos(a2);

    // Ring points and side normals are needed twice (caps and side, base and top); keep them per thread
    // so that a mesh allocates only what it returns.
    thread_local std::vector<Vector3D> baseRing;
    thread_local std::vector<Vector3D> topRing;
    thread_local std::vector<Vector3D> baseNormals;
    thread_local std::vector<Vector3D> topNormals;
    baseRing.resize(e);
    topRing.resize(e);
    baseNormals.resize(e);
    topNormals.resize(e);
    // The radial direction made perpendicular to the generator line through both ring points:
    // s × (u × s) normalised, which for a unit s is u - s(s·u) normalised. A radial direction along the
    // generator (a flat ring) has no such normal and gets the zero vector.
    const auto sideNormal = [](const Vector3D& point, const Vector3D& centre, const Vector3D& generator) {
        const Vector3D radial = UnitOrZero(point - centre);
        if (Vector3D::Cross(radial, generator).SqrMagnitude() == 0.0) {
            return Vector3D::Zero;
        }
        return UnitOrZero(radial - generator * Vector3D::Dot(generator, radial));
    };
    for (int i = 0; i < e; ++i) {
        const double theta = (std::numbers::pi / e) * 2 * i;
        const double s = std::sin(theta);
        const double c = std::cos(theta);
        const Vector3D base(r1 * ar1 * s * sinA1, -r1 * c, r1 * ar1 * s * cosA1);
        const Vector3D top(l1 + r2 * ar2 * s * sinA2, (l2 - offset) - r2 * c,
                           (l3 - offset) + r2 * ar2 * s * cosA2);
        const Vector3D generator = UnitOrZero(top - base);
        baseRing[i] = base;
        topRing[i] = top;
        baseNormals[i] = sideNormal(base, baseCentre, generator);
        topNormals[i] = sideNormal(top, topCentre, generator);
    }

    const std::size_t vertexCount = 4 * static_cast<std::size_t>(e) + 2;
    const std::size_t triangleCount = (showCaps ? 4 : 2) * static_cast<std::size_t>(e);
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)),
                         vertexCount, triangleCount, true);
    mesh.Vertex(baseCentre, Vector3D::Left);
    for (int i = 0; i < e; ++i) {
        mesh.Vertex(baseRing[i], Vector3D::Left);
    }
    mesh.Vertex(topCentre, Vector3D::Right);
    for (int i = 0; i < e; ++i) {
        mesh.Vertex(topRing[i], Vector3D::Right);
    }
    for (int i = 0; i < e; ++i) {
        mesh.Vertex(baseRing[i], baseNormals[i]);
    }
    for (int i = 0; i < e; ++i) {
        mesh.Vertex(topRing[i], topNormals[i]);
    }

    if (showCaps) {
        for (int i = 1; i < e; ++i) {
            mesh.Triangle(0, i, i + 1, false, true, false);
        }
        mesh.Triangle(0, e, 1, false, true, false);
        for (int i = 1; i < e; ++i) {
            mesh.Triangle(e + 1, e + i + 2, e + i + 1, false, true, false);
        }
        mesh.Triangle(e + 1, e + 2, 2 * e + 1, false, true, false);
    }
    const int sb = 2 * e + 2;
    const int st = 3 * e + 2;
    const float quarter = static_cast<float>(e) * 0.25f;
    for (int i = 0; i < e - 1; ++i) {
        const bool atQuarter = std::fmod(static_cast<float>(i), quarter) < 0.01f;
        mesh.Triangle(sb + i + 1, sb + i, st + i, false, atQuarter, false);
    }
    mesh.Triangle(sb, sb + e - 1, st + e - 1, false, false, false);
    for (int i = 0; i < e - 1; ++i) {
        mesh.Triangle(sb + i + 1, st + i, st + i + 1, false, false, false);
    }
    mesh.Triangle(st + e - 1, st, sb, false, false, false);
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
