/*
 * Stores a rectangle-to-circle transition piece and turns it into a command line or a triangle
 * mesh. Both constructors fill the same public fields, which are read afresh for each result, so a
 * field changed later shows up in both. The static builder checks its numbers, works out points in
 * local coordinates and hands them to a ShapeMeshWriter that was given the placement matrix. It
 * emits vertices in a fixed order, and its triangle indices rely on that order.
 */
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"

#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

// A full turn is 36 steps of 10 degrees. The two constants must change together, and with them the
// nine segments per fan and the counts 232, 78, 76 and 228 written out in the builder.
constexpr int kSegments = 36;
constexpr double kStep = std::numbers::pi / 18.0;

}  // namespace

EccentricTransitionElementShapeDefinition::EccentricTransitionElementShapeDefinition(
    std::int32_t aspect, double angle1, double angle2, double diameter, double length1, double length2,
    double length3, double length4, double length5, const Vector3D& rotation, const Vector3D& translation)
    : Angle1(angle1),
      Angle2(angle2),
      Diameter(diameter),
      Length1(length1),
      Length2(length2),
      Length3(length3),
      Length4(length4),
      Length5(length5) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

EccentricTransitionElementShapeDefinition::EccentricTransitionElementShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Angle1 = body.Angle1();
    Angle2 = body.Angle2();
    Diameter = body.Diameter1();
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    Length4 = body.Length4();
    Length5 = body.Length5();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string EccentricTransitionElementShapeDefinition::CommandLine() const {
    // The angle fields hold radians, as the builder feeds them straight to sine and cosine, so
    // only this text needs the conversion.
    return ShapeDefinition::CommandString(
        Aspect, "PlaceEccentricTransitionElement",
        {Degrees(Angle1), Degrees(Angle2), Diameter, Length1, Length2, Length3, Length4, Length5,
         Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X, _translation.Y,
         _translation.Z});
}

Sequence<std::string> EccentricTransitionElementShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

PseudoMesh EccentricTransitionElementShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceEccentricTransitionElement(Angle1, Angle2, Diameter, Length1, Length2, Length3, Length4,
                                           Length5, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                                           _translation.Y, _translation.Z, Color);
}

PseudoMesh EccentricTransitionElementShapeDefinition::PlaceEccentricTransitionElement(
    double a1, double a2, double d1, double l1, double l2, double l3, double l4, double l5, double rx,
    double ry, double rz, double tx, double ty, double tz, const types::Color32& color) {
    DimensionCheck check("PlaceEccentricTransitionElement");
    check.Finite("a1", a1).Finite("a2", a2).NotNegative("d1", d1);
    // Only the sizes and l3 must not be negative; l4 and l5 may shift the circle either way along
    // Y and Z. Zero passes for each of them.
    check.NotNegative("l1", l1).NotNegative("l2", l2).NotNegative("l3", l3).Finite("l4", l4).Finite("l5", l5);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed()) {
        return {};
    }

    const double r = d1 / 2.0;
    const Vector3D centre(l3, l4, l5);
    const double sin1 = std::sin(a1), cos1 = std::cos(a1);
    const double sin2 = std::sin(a2), cos2 = std::cos(a2);
    // Rectangle corners by sign pair, +1 or -1 for y, then for z.
    const auto corner = [&](double sy, double sz) {
        // With l1 = 2, l2 = 4 and a1 = 0, corner(1, -1) is (0, 1, -2); with a1 at 90 degrees the
        // same corner swings to (-2, 1, 0).
        const double z = sz * l2 / 2.0;
        return Vector3D(z * sin1, sy * l1 / 2.0, z * cos1);
    };
    const auto disc = [&](double theta) {
        const double c = std::cos(theta);
        return centre + r * Vector3D(c * sin2, -std::sin(theta), c * cos2);
    };
    // The same circle from its -Y point on, as the side walks it.
    const auto side = [&](double phi) {
        // side(phi) equals disc(90 degrees - phi), so the side runs round the rim against the
        // disc. Their triangles thus cross each shared rim edge in opposite directions, which
        // keeps the winding consistent.
        const double s = std::sin(phi);
        return centre + r * Vector3D(s * sin2, -std::cos(phi), s * cos2);
    };
    const auto sideNormal = [&](double phi) { return Vector3D(0.0, -r * std::cos(phi), r * std::sin(phi)); };

    // 108 disc vertices, 108 fan vertices, 12 for the flat sides and 4 for the rectangle make 232;
    // 36 + 36 + 4 + 2 triangles make 78.
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)), 232, 78,
                         false);
    for (int k = 0; k < kSegments; ++k) {
        mesh.Vertex(centre, Vector3D::Right);
        mesh.Vertex(disc(k * kStep), Vector3D::Right);
        mesh.Vertex(disc((k + 1) * kStep), Vector3D::Right);
    }

    struct Fan {
        double sy, sz;
        int firstSegment;
    };
    // Each corner faces a quarter of the circle: -Y to +Z, +Z to +Y, +Y to -Z, -Z back to -Y.
    for (const Fan& fan : {Fan{-1, 1, 0}, Fan{1, 1, 9}, Fan{1, -1, 18}, Fan{-1, -1, 27}}) {
        const Vector3D q = corner(fan.sy, fan.sz);
        for (int m = fan.firstSegment; m < fan.firstSegment + 9; ++m) {
            const double phi = m * kStep;
            const double next = (m + 1) * kStep;
            // The corner facing +Y and -Z takes its circle vertex's normal rather than its own diagonal;
            // shading across that fan depends on it.
            const Vector3D cornerNormal = fan.sy > 0 && fan.sz < 0
                                              ? sideNormal(phi)
                                              : Vector3D(0.0, fan.sy * l1 / 2.0, fan.sz * l2 / 2.0);
            mesh.Vertex(q, cornerNormal);
            mesh.Vertex(side(phi), sideNormal(phi));
            mesh.Vertex(side(next), sideNormal(next));
        }
    }

    struct FlatSide {
        Vector3D circlePoint;
        Vector3D from, to;
        Vector3D normal;
    };
    // Each flat side fills the gap between two neighbouring fans: its circle point is where they
    // meet (side at 0, 180, 270 and 90 degrees, in this order), and its two corners are the ones
    // those fans spread from.
    const FlatSide flats[] = {
        {Vector3D(l3, l4 - r, l5), corner(-1, 1), corner(-1, -1), Vector3D::Down},
        {Vector3D(l3, l4 + r, l5), corner(1, -1), corner(1, 1), Vector3D::Up},
        {Vector3D(l3 - r * sin2, l4, l5 - r * cos2), corner(-1, -1), corner(1, -1), Vector3D::Back},
        {Vector3D(l3 + r * sin2, l4, l5 + r * cos2), corner(1, 1), corner(-1, 1), Vector3D::Forward},
    };
    for (const FlatSide& flat : flats) {
        mesh.Vertex(flat.circlePoint, flat.normal);
        mesh.Vertex(flat.from, flat.normal);
        mesh.Vertex(flat.to, flat.normal);
    }

    mesh.Vertex(corner(1, -1), Vector3D::Left);
    mesh.Vertex(corner(-1, -1), Vector3D::Left);
    mesh.Vertex(corner(1, 1), Vector3D::Left);
    mesh.Vertex(corner(-1, 1), Vector3D::Left);

    // The first 228 vertices were written in triangle order, three to each, so the indices simply
    // count up.
    for (int t = 0; t < 76; ++t) {
        mesh.Triangle(3 * t, 3 * t + 1, 3 * t + 2);
    }
    // The rectangle's corners are vertices 228 to 231; both triangles share the diagonal from
    // corner(1, -1) to corner(-1, 1).
    mesh.Triangle(228, 229, 231);
    mesh.Triangle(228, 231, 230);
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
