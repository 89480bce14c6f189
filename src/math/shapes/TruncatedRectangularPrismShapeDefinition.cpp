/*
 * Builds the mesh and the command line of a prism whose two rectangular ends may differ in size.
 * The stored lengths, rotation and translation go unchanged to a static builder, which checks
 * them, lays out six faces in local coordinates and lets the mesh writer place them. Each face
 * brings its own four vertices, one normal and a local index pattern, so a single loop can emit
 * them all. Vertex order, index pattern and normal must agree, or a face would be wound against
 * its normal.
 */
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"

#include <array>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

// The unit normal of a side, or the axis direction when the side has no extent to tilt it.
Vector3D SideNormal(const Vector3D& tilted, const Vector3D& axis) {
    // The fallback is reached, for example, when l5 is 0 and both ends have the same width: the
    // tilted vector is then (0, 0, 0) and has no direction.
    const Vector3D unit = tilted.Normalized();
    return unit.SqrMagnitude() > 0.0 ? unit : axis;
}

}  // namespace

TruncatedRectangularPrismShapeDefinition::TruncatedRectangularPrismShapeDefinition(
    std::int32_t aspect, double length1, double length2, double length3, double length4, double length5,
    const Vector3D& rotation, const Vector3D& translation)
    : Length1(length1), Length2(length2), Length3(length3), Length4(length4), Length5(length5) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

TruncatedRectangularPrismShapeDefinition::TruncatedRectangularPrismShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    Length4 = body.Length4();
    Length5 = body.Length5();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string TruncatedRectangularPrismShapeDefinition::CommandLine() const {
    // The qualifier is needed because the parameterless CommandString declared here hides the
    // inherited one. Angles are stored in radians and written in degrees.
    return ShapeDefinition::CommandString(
        Aspect, "PlaceTruncatedRectangularPrism",
        {Length1, Length2, Length3, Length4, Length5, Degrees(_rotation.X), Degrees(_rotation.Y),
         Degrees(_rotation.Z), _translation.X, _translation.Y, _translation.Z});
}

Sequence<std::string> TruncatedRectangularPrismShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

PseudoMesh TruncatedRectangularPrismShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceTruncatedRectangularPrism(Length1, Length2, Length3, Length4, Length5, _rotation.X,
                                          _rotation.Y, _rotation.Z, _translation.X, _translation.Y,
                                          _translation.Z, Color);
}

PseudoMesh TruncatedRectangularPrismShapeDefinition::PlaceTruncatedRectangularPrism(
    double l1, double l2, double l3, double l4, double l5, double rx, double ry, double rz, double tx,
    double ty, double tz, const types::Color32& color) {
    DimensionCheck check("PlaceTruncatedRectangularPrism");
    // Zero passes, so an end may shrink to a line or a point; a negative length or one that is not
    // a number is refused.
    check.NotNegative("l1", l1).NotNegative("l2", l2).NotNegative("l3", l3).NotNegative("l4", l4);
    check.NotNegative("l5", l5);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed()) {
        return {};
    }

    // Half extents, because both rectangles are centred on the X axis: a and b belong to the end
    // at x = 0, c and d to the end at x = L.
    const double a = l1 / 2.0, b = l2 / 2.0, c = l3 / 2.0, d = l4 / 2.0, L = l5;
    // A side narrowing towards x = L leans forward: its normal gains +X as the half width shrinks.
    const Vector3D minusZ = SideNormal(Vector3D(b - d, 0.0, -L), Vector3D(0.0, 0.0, -1.0));
    const Vector3D plusZ = SideNormal(Vector3D(b - d, 0.0, L), Vector3D(0.0, 0.0, 1.0));
    const Vector3D minusY = SideNormal(Vector3D(a - c, -L, 0.0), Vector3D(0.0, -1.0, 0.0));
    const Vector3D plusY = SideNormal(Vector3D(a - c, L, 0.0), Vector3D(0.0, 1.0, 0.0));

    // One planar quad. Its corners are listed around the outline, in the direction that makes its
    // triangles face along the normal.
    struct Face {
        Vector3D normal;
        std::array<Vector3D, 4> vertices;
        std::array<int, 6> triangles;  // relative to the face's first vertex
    };
    // The order is -X, +X, -Z, +Z, -Y, +Y, and it fixes the vertex numbers of the finished mesh.
    // Some patterns split the quad along corners 0 and 2, others along 1 and 3; both follow the
    // outline's direction, and since the quads are flat the surface is the same.
    const std::array<Face, 6> faces{{
        {Vector3D::Left,
         {Vector3D(0, a, -b), Vector3D(0, -a, -b), Vector3D(0, -a, b), Vector3D(0, a, b)},
         {0, 1, 2, 2, 3, 0}},
        {Vector3D::Right,
         {Vector3D(L, -c, -d), Vector3D(L, c, -d), Vector3D(L, c, d), Vector3D(L, -c, d)},
         {0, 1, 2, 0, 2, 3}},
        {minusZ,
         {Vector3D(0, -a, -b), Vector3D(0, a, -b), Vector3D(L, c, -d), Vector3D(L, -c, -d)},
         {0, 1, 3, 1, 2, 3}},
        {plusZ,
         {Vector3D(0, a, b), Vector3D(0, -a, b), Vector3D(L, -c, d), Vector3D(L, c, d)},
         {0, 1, 3, 1, 2, 3}},
        {minusY,
         {Vector3D(0, -a, -b), Vector3D(L, -c, -d), Vector3D(L, -c, d), Vector3D(0, -a, b)},
         {0, 1, 3, 1, 2, 3}},
        {plusY,
         {Vector3D(0, a, b), Vector3D(L, c, d), Vector3D(L, c, -d), Vector3D(0, a, -b)},
         {0, 1, 2, 0, 2, 3}},
    }};

    // Six faces with 4 vertices and 2 triangles each give 24 and 12.
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)), 24, 12,
                         false);
    // Number of the current face's first vertex in the whole mesh. The third face starts at 8, so
    // its pattern 0, 1, 3, 1, 2, 3 becomes 8, 9, 11, 9, 10, 11.
    std::int32_t first = 0;
    for (const Face& face : faces) {
        for (const Vector3D& vertex : face.vertices) {
            mesh.Vertex(vertex, face.normal);
        }
        const auto& t = face.triangles;
        mesh.Triangle(first + t[0], first + t[1], first + t[2]);
        mesh.Triangle(first + t[3], first + t[4], first + t[5]);
        // Must match the number of vertices written per face, or later triangles would point into
        // the wrong face.
        first += 4;
    }
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
