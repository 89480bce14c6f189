/*
 * Describes a bend of rectangular section and derives its command line, rim circles, corner points
 * and mesh from the same few values. Angles are held in radians and turned into degrees for the
 * command line alone. Circles and corner points are computed in the local frame and then placed by
 * the matrix built from rotation and translation. GetMesh passes the fields to the static
 * PlaceRectangularTorus, which checks its own arguments and can be called without a definition.
 */
#include "math/shapes/RectangularTorusShapeDefinition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

RectangularTorusShapeDefinition::RectangularTorusShapeDefinition(std::int32_t aspect, double angle,
                                                                 double length1, double length2,
                                                                 double radius, const Vector3D& rotation,
                                                                 const Vector3D& translation)
    : Angle(angle), Length1(length1), Length2(length2), Radius(radius) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

RectangularTorusShapeDefinition::RectangularTorusShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Angle = body.Angle1();
    Length1 = body.Length1();
    Length2 = body.Length2();
    Radius = body.Radius1();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string RectangularTorusShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceRectangularTorus",
        {Degrees(Angle), Length1, Length2, Radius, Degrees(_rotation.X), Degrees(_rotation.Y),
         Degrees(_rotation.Z), _translation.X, _translation.Y, _translation.Z});
}

// Guards the circles and corner points, which yield nothing when a value is NaN or infinite; the
// mesh has its own check, with a warning.
bool RectangularTorusShapeDefinition::HasFiniteValues() const {
    const double values[] = {Angle,       Length1,     Length2,        Radius,         _rotation.X,
                             _rotation.Y, _rotation.Z, _translation.X, _translation.Y, _translation.Z};
    return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
}

Sequence<std::string> RectangularTorusShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Circle3D> RectangularTorusShapeDefinition::GetCircles() const {
    // A NaN angle makes the comparison false and would get past the first test, so the finiteness
    // check is needed as well.
    if (std::fabs(Angle - 2.0 * std::numbers::pi) >= 1e-5 || !HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    const double r = Radius;
    const double h = Length1 / 2.0;
    const double w = Length2 / 2.0;
    // The ring's centre is (0, r, 0), moved by half of Length2 to either side of the bend plane.
    const Vector3D bottom = m.Transform(Vector3D(0.0, r, -w));
    const Vector3D top = m.Transform(Vector3D(0.0, r, w));
    // Directions are rotated without the translation, which would falsify them.
    const Vector3D down = m.Rotate(Vector3D::Back);
    const Vector3D up = m.Rotate(Vector3D::Forward);
    // With Radius 10 and Length1 4 the rims have radii 12 and 8.
    co_yield Circle3D(bottom, down, r + h);
    co_yield Circle3D(bottom, down, r - h);
    co_yield Circle3D(top, up, r + h);
    co_yield Circle3D(top, up, r - h);
}

Sequence<Vector3D> RectangularTorusShapeDefinition::GetCornerPoints() const {
    if (!HasFiniteValues()) {
        co_return;
    }
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    const double r = Radius;
    const double a = Angle;
    co_yield m.Transform(Vector3D::Zero);
    // The end centre of the arc: for r = 10 and a quarter turn it is (10, 10, 0).
    co_yield m.Transform(Vector3D(r * std::sin(a), r - r * std::cos(a), 0.0));
    const double tangent = std::tan(a / 2.0);
    // The end tangents meet on the X axis at r * tan(a / 2), which is 10 for r = 10 and a quarter
    // turn. Near a half turn they become parallel and the point runs off to infinity, so from a
    // tangent of 100 on the start centre is given instead.
    const double t = std::fabs(tangent) < 100.0 ? r * tangent : 0.0;
    co_yield m.Transform(Vector3D(t, 0.0, 0.0));
}

PseudoMesh RectangularTorusShapeDefinition::GetMesh(int quality) const {
    return PlaceRectangularTorus(Angle, Length1, Length2, Radius, _rotation.X, _rotation.Y, _rotation.Z,
                                 _translation.X, _translation.Y, _translation.Z, quality, Color);
}

PseudoMesh RectangularTorusShapeDefinition::PlaceRectangularTorus(double a1, double l1, double l2, double r1,
                                                                  double rx, double ry, double rz, double tx,
                                                                  double ty, double tz, int edges,
                                                                  const types::Color32& color) {
    DimensionCheck check("PlaceRectangularTorus");
    check.NotNegative("l1", l1).NotNegative("l2", l2).NotNegative("r1", r1).Finite("a1", a1);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed()) {
        return {};
    }

    const double a = a1;
    const double h = l1 * 0.5;
    const double w = l2 * 0.5;
    const double r = r1;
    // No segment along the bend (the angle step would divide by zero): the end faces alone.
    const int e = std::max(edges, 0);
    // One more section than segments, since both ends of the bend need one. Four segments give 5
    // sections, 8 + 8 * 5 = 48 vertices and 4 + 8 * 4 = 36 triangles.
    const std::size_t steps = e > 0 ? static_cast<std::size_t>(e) + 1 : 0;
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)),
                         8 + 8 * steps, 4 + 8 * static_cast<std::size_t>(e), false);

    const double sinA = std::sin(a);
    const double cosA = std::cos(a);
    // Vertices 0 to 3 are the start face. The bend centre lies towards +Y, so +h is the inner
    // side; the order is inner and outer at -w, then outer and inner at +w.
    mesh.Vertex(Vector3D(0.0, h, -w), Vector3D::Left);
    mesh.Vertex(Vector3D(0.0, -h, -w), Vector3D::Left);
    mesh.Vertex(Vector3D(0.0, -h, w), Vector3D::Left);
    mesh.Vertex(Vector3D(0.0, h, w), Vector3D::Left);
    // The direction of travel at the end of the arc, which is the outward normal of the end face.
    // Vertices 4 to 7 follow the same corner order as the start face.
    const Vector3D endNormal(cosA, sinA, 0.0);
    const Vector3D innerEnd((r - h) * sinA, (h - r) * cosA + r, 0.0);
    const Vector3D outerEnd((r + h) * sinA, (-h - r) * cosA + r, 0.0);
    mesh.Vertex(Vector3D(innerEnd.X, innerEnd.Y, -w), endNormal);
    mesh.Vertex(Vector3D(outerEnd.X, outerEnd.Y, -w), endNormal);
    mesh.Vertex(Vector3D(outerEnd.X, outerEnd.Y, w), endNormal);
    mesh.Vertex(Vector3D(innerEnd.X, innerEnd.Y, w), endNormal);
    mesh.Triangle(0, 1, 2);
    mesh.Triangle(0, 2, 3);
    // Wound the other way round from the start face, because this face looks in the opposite
    // direction.
    mesh.Triangle(4, 6, 5);
    mesh.Triangle(4, 7, 6);
    // Must come before the steps below, which divide by e.
    if (e == 0) {
        return std::move(mesh).Finish(color);
    }

    // The four section corners at each step: inner and outer at -w, outer and inner at +w.
    const auto addSteps = [&](bool sideFaces) {
        // The bound is inclusive: k = 0 lies on the start face and k = e on the end face.
        for (int k = 0; k <= e; ++k) {
            const double phi = (k * a) / e;
            const double sinPhi = std::sin(phi);
            const double cosPhi = std::cos(phi);
            const double innerX = (r - h) * sinPhi;
            const double innerY = (h - r) * cosPhi + r;
            const double outerX = (r + h) * sinPhi;
            const double outerY = (-h - r) * cosPhi + r;
            // The same positions are written twice with different normals: radial ones for the
            // inner and outer faces, fixed ones for the bottom and top. Sharing the vertices would
            // smear the shading over the section's edges.
            const Vector3D inward = sideFaces ? Vector3D(-sinPhi, cosPhi, 0.0) : Vector3D::Back;
            const Vector3D outward = sideFaces ? Vector3D(sinPhi, -cosPhi, 0.0) : Vector3D::Back;
            const Vector3D outwardTop = sideFaces ? outward : Vector3D::Forward;
            const Vector3D inwardTop = sideFaces ? inward : Vector3D::Forward;
            mesh.Vertex(Vector3D(innerX, innerY, -w), inward);
            mesh.Vertex(Vector3D(outerX, outerY, -w), outward);
            mesh.Vertex(Vector3D(outerX, outerY, w), outwardTop);
            mesh.Vertex(Vector3D(innerX, innerY, w), inwardTop);
        }
    };
    addSteps(true);
    for (int k = 0; k < e; ++k) {
        // Skips the 8 end-face vertices and 4 per earlier section, so k = 2 starts at 16; s + 4 to
        // s + 7 are the same corners one section further on.
        const int s = 8 + 4 * k;
        mesh.Triangle(s + 1, s + 5, s + 6);
        mesh.Triangle(s + 1, s + 6, s + 2);
        // The inner face turns towards the bend centre; wound (s, s + 7, s + 3) and (s, s + 4, s + 7) it
        // would face away from it, inside the solid, and be culled from outside.
        mesh.Triangle(s, s + 3, s + 7);
        mesh.Triangle(s, s + 7, s + 4);
    }
    addSteps(false);
    for (int k = 0; k < e; ++k) {
        // The second set begins after 8 + 4 * (e + 1) = 4 * e + 12 vertices, 28 for e = 4. This
        // holds only while addSteps(true) runs before addSteps(false).
        const int s = 4 * e + 12 + 4 * k;
        // Corners 2 and 3 of each section form the top face, corners 0 and 1 the bottom face
        // below.
        mesh.Triangle(s + 3, s + 6, s + 7);
        mesh.Triangle(s + 3, s + 2, s + 6);
        mesh.Triangle(s + 1, s + 4, s + 5);
        mesh.Triangle(s + 1, s, s + 4);
    }
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
