#include "math/shapes/SphericalSegmentShapeDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Latitude spans beyond two full turns only repeat the surface, and would ask for bands without end.
constexpr double kLargestSpan = 4.0 * std::numbers::pi;

}  // namespace

SphericalSegmentShapeDefinition::SphericalSegmentShapeDefinition(std::int32_t aspect, double angle1,
                                                                 double angle2, double angle3,
                                                                 double diameter, double radius,
                                                                 const Vector3D& rotation,
                                                                 const Vector3D& translation)
    : Angle1(angle1), Angle2(angle2), Angle3(angle3), Diameter(diameter), Radius(radius) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

SphericalSegmentShapeDefinition::SphericalSegmentShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Angle1 = body.Angle1();
    Angle2 = body.Angle2();
    Angle3 = body.Angle3();
    Diameter = body.Diameter1();
    Radius = body.Radius1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string SphericalSegmentShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceSphericalSegment",
        {Degrees(Angle1), Degrees(Angle2), Degrees(Angle3), Diameter, Radius, Degrees(_rotation.X),
         Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X, _translation.Y, _translation.Z});
}

Sequence<std::string> SphericalSegmentShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

PseudoMesh SphericalSegmentShapeDefinition::GetMesh(int quality) const {
    return PlaceSphericalSegment(Angle1, Angle2, Angle3, Diameter, Radius, _rotation.X, _rotation.Y,
                                 _rotation.Z, _translation.X, _translation.Y, _translation.Z, quality, Color);
}

PseudoMesh SphericalSegmentShapeDefinition::PlaceSphericalSegment(double a1, double a2, double a3, double d1,
                                                                  double r1, double rx, double ry, double rz,
                                                                  double tx, double ty, double tz, int edges,
                                                                  const types::Color32& color) {
    DimensionCheck check("PlaceSphericalSegment");
    // A zero semi-axis would divide the normals by zero.
    check.Positive("d1", d1).Positive("r1", r1).Finite("a1", a1).Finite("a2", a2).Finite("a3", a3);
    check.AtMost("a2 - a1", a2 - a1, kLargestSpan);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed() || edges == 0) {
        return {};
    }

    const double span = a2 - a1;
    const double c = ((span * (edges * 0.5)) / (2.0 * std::numbers::pi)) * 1.5;
    const int bands = std::max(2, 2 * MathD::RoundToInt(c));
    const int columns = std::abs(edges);
    const double rho = d1 / 2.0;

    thread_local std::vector<double> cosLongitude;
    thread_local std::vector<double> sinLongitude;
    cosLongitude.resize(columns + 1);
    sinLongitude.resize(columns + 1);
    for (int j = 0; j <= columns; ++j) {
        const double lambda = -std::numbers::pi / 2.0 - (j * a3) / columns;
        cosLongitude[j] = std::cos(lambda);
        sinLongitude[j] = std::sin(lambda);
    }

    const std::size_t rowLength = static_cast<std::size_t>(columns) + 1;
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)),
                         2 * bands * rowLength, 2 * static_cast<std::size_t>(bands) * columns, false);
    // The spheroid normal (P.x/r1², P.y/ρ², P.z/ρ²) of the point at latitude φ and longitude λ is
    // (sin φ/r1, cos φ·cos λ/ρ, -cos φ·sin λ/ρ), whose length depends on φ alone: each row normalises once.
    const auto addRow = [&](double phi) {
        const double sinPhi = std::sin(phi);
        const double cosPhi = std::cos(phi);
        const double x = r1 * sinPhi;
        const double across = rho * cosPhi;
        const double normalX = sinPhi / r1;
        const double normalAcross = cosPhi / rho;
        const double inverseLength = 1.0 / std::sqrt(normalX * normalX + normalAcross * normalAcross);
        const double unitX = normalX * inverseLength;
        const double unitAcross = normalAcross * inverseLength;
        return [=, &mesh](int j) {
            mesh.Vertex(Vector3D(x, across * cosLongitude[j], -across * sinLongitude[j]),
                        Vector3D(unitX, unitAcross * cosLongitude[j], -unitAcross * sinLongitude[j]));
        };
    };
    for (int i = 0; i < bands; ++i) {
        const auto upperRow = addRow((span * (i + 1)) / bands + a1);
        const auto lowerRow = addRow((span * i) / bands + a1);
        for (int j = 0; j <= columns; ++j) {
            upperRow(j);
            lowerRow(j);
        }
    }
    for (int i = 0; i < bands; ++i) {
        const int base = i * (2 * columns + 2);
        for (int j = 0; j < columns; ++j) {
            const int upper = base + 2 * j;
            const int lower = upper + 1;
            mesh.Triangle(upper, lower, upper + 2);
            mesh.Triangle(lower, lower + 2, upper + 2);
        }
    }
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
