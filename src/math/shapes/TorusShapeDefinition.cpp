#include "math/shapes/TorusShapeDefinition.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/algebra/MathD.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Sweeps beyond two full turns only repeat the ring, and would ask for segments without end.
constexpr double kLargestSweep = 2.0 * kTwoPi;

}  // namespace

TorusShapeDefinition::TorusShapeDefinition(std::int32_t aspect, double angle, double diameter, double radius,
                                           const Vector3D& rotation, const Vector3D& translation)
    : Angle(angle), Diameter(diameter), Radius(radius) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

TorusShapeDefinition::TorusShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Angle = body.Angle1();
    Diameter = body.Diameter1();
    Radius = body.Radius1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string TorusShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceTorus",
        {Degrees(Angle), Diameter, Radius, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z),
         _translation.X, _translation.Y, _translation.Z});
}

bool TorusShapeDefinition::HasFiniteValues() const {
    const double values[] = {Angle,       Diameter,       Radius,         _rotation.X,   _rotation.Y,
                             _rotation.Z, _translation.X, _translation.Y, _translation.Z};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

Sequence<std::string> TorusShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Circle3D> TorusShapeDefinition::GetCircles() const {
    if (Angle >= kTwoPi || !HasFiniteValues()) {
        co_return;
    }
    const Matrix4D turn = Helper::GetTransformationMatrix(_rotation, Vector3D::Zero);
    const double r = Radius;
    const double a = Angle;
    co_yield Circle3D(_translation, -turn.Rotate(Vector3D::Right), Diameter / 2.0);
    co_yield Circle3D(_translation + turn.Rotate(Vector3D(r * std::sin(a), r - r * std::cos(a), 0.0)),
                      turn.Rotate(Vector3D(std::cos(a), std::sin(a), 0.0)), Diameter / 2.0);
}

Sequence<Vector3D> TorusShapeDefinition::GetCornerPoints() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    const double r = Radius;
    const double a = Angle;
    co_yield m.Transform(Vector3D::Zero);
    co_yield m.Transform(Vector3D(r * std::sin(a), r - r * std::cos(a), 0.0));
    const double tangent = std::tan(a / 2.0);
    const double t = std::fabs(tangent) < 100.0 ? r * tangent : 0.0;
    co_yield m.Transform(Vector3D(t, 0.0, 0.0));
}

PseudoMesh TorusShapeDefinition::GetMesh(int quality) const {
    return PlaceTorus(Angle, Diameter, Radius, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                      _translation.Y, _translation.Z, quality, Color, false);
}

PseudoMesh TorusShapeDefinition::PlaceTorus(double a1, double d1, double r1, double rx, double ry, double rz,
                                            double tx, double ty, double tz, int edges,
                                            const types::Color32& color, bool getBoundsOnly) {
    DimensionCheck check("PlaceTorus");
    check.Positive("d1", d1).NotNegative("r1", r1).AtMost("a1", a1, kLargestSweep);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed() || edges < 1) {
        return {};
    }

    const int e = edges;
    const double sweep = a1;
    const double r = r1;
    const double halfTube = d1 / 2.0;
    const int n = std::max(MathD::RoundToInt(((e * sweep) / kTwoPi) * 1.5), 1);

    thread_local std::vector<double> cosAround;
    thread_local std::vector<double> sinAround;
    cosAround.resize(e);
    sinAround.resize(e);
    for (int j = 0; j < e; ++j) {
        const double psi = (kTwoPi / e) * j;
        cosAround[j] = std::cos(psi);
        sinAround[j] = std::sin(psi);
    }

    const std::size_t vertexCount = 2 + (static_cast<std::size_t>(n) + 3) * e;
    const std::size_t triangleCount = getBoundsOnly ? 0 : 2 * (static_cast<std::size_t>(n) + 1) * e;
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)),
                         vertexCount, triangleCount, false);

    const Vector3D endNormal(std::cos(sweep), std::sin(sweep), 0.0);
    mesh.Vertex(Vector3D::Zero, Vector3D::Left);
    mesh.Vertex(Vector3D(r * std::sin(sweep), r - r * std::cos(sweep), 0.0), endNormal);
    // One ring of the tube at step i; cap rings repeat the positions with the flat normal of their disc.
    const auto addRing = [&](int i, const Vector3D* flatNormal) {
        const double phi = (sweep / n) * i;
        const double sinPhi = std::sin(phi);
        const double cosPhi = std::cos(phi);
        for (int j = 0; j < e; ++j) {
            const double rho = halfTube * cosAround[j] + r;
            const Vector3D position(sinPhi * rho, r - cosPhi * rho, -halfTube * sinAround[j]);
            if (flatNormal != nullptr) {
                mesh.Vertex(position, *flatNormal);
            } else {
                mesh.Vertex(position, Vector3D(sinPhi * cosAround[j], -cosPhi * cosAround[j], -sinAround[j]));
            }
        }
    };
    for (int i = 0; i <= n; ++i) {
        addRing(i, nullptr);
    }
    addRing(0, &Vector3D::Left);
    addRing(n, &endNormal);
    if (getBoundsOnly) {
        return std::move(mesh).Finish(color);
    }

    for (int i = 0; i < n; ++i) {
        const int p = 2 + i * e;
        const int q = 2 + (i + 1) * e;
        for (int j = 0; j < e - 1; ++j) {
            mesh.Triangle(p + j, p + j + 1, q + j);
            mesh.Triangle(p + j + 1, q + j + 1, q + j);
        }
        mesh.Triangle(p + e - 1, p, q + e - 1);
        mesh.Triangle(p, q, q + e - 1);
    }
    const int s = 2 + (n + 1) * e;
    for (int j = 0; j < e - 1; ++j) {
        mesh.Triangle(0, s + j + 1, s + j);
    }
    mesh.Triangle(0, s, s + e - 1);
    const int t = s + e;
    for (int j = 0; j < e - 1; ++j) {
        mesh.Triangle(t + j, t + j + 1, 1);
    }
    mesh.Triangle(t + e - 1, t, 1);
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
