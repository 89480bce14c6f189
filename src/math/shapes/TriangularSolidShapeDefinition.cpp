/*
 * Describes a prism over an isosceles triangle and turns it into corner points, edges, a mesh and
 * a command line. The three lengths give six local corners, which a rotation and translation then
 * place. Corner points and edges are read from the stored fields through Corners, while the static
 * mesh builder takes the same values as arguments and checks them first. Both routes go through
 * Height and LocalCorners, so the pickable outline and the mesh coincide. A base too long for its
 * sides leaves both routes with nothing to return.
 */
#include "math/shapes/TriangularSolidShapeDefinition.h"

#include <array>
#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

// The values serve as array indices, so their order must match the order in which LocalCorners
// lists its points. The digit tells the end: 0 at x = 0, 1 at x = l3.
enum Corner { A0, B0, C0, A1, B1, C1 };

// The height of the cross-section; not a number when the base is longer than the two sides together.
double Height(double l1, double l2) {
    // Since sin(pi/2 - asin(r)) equals cos(asin(r)), this is the Pythagorean height: sides of 5
    // and a base of 6 give r = 0.6 and 5 * 0.8 = 4.
    return l1 * std::sin(std::numbers::pi / 2.0 - std::asin(l2 / (2.0 * l1)));
}

std::array<Vector3D, 6> LocalCorners(double l2, double l3, double h) {
    // A centroid lies a third of the height above the base, so the three y values must sum to
    // zero: h = 4 gives 4/3, 4/3 and -8/3.
    const double base = h / 3.0;
    const double apex = -2.0 * h / 3.0;
    const double half = l2 / 2.0;
    return {Vector3D(0.0, base, -half), Vector3D(0.0, base, half), Vector3D(0.0, apex, 0.0),
            Vector3D(l3, base, -half),  Vector3D(l3, base, half),  Vector3D(l3, apex, 0.0)};
}

bool AllFinite(const std::array<Vector3D, 6>& corners) {
    for (const Vector3D& c : corners) {
        if (!std::isfinite(c.X) || !std::isfinite(c.Y) || !std::isfinite(c.Z)) {
            return false;
        }
    }
    return true;
}

// Parallel tables: entry i of both names one edge. The first three close the ring at x = 0, the
// next three the ring at the far end, and the last three join the rings lengthwise.
constexpr std::array<int, 9> kEdgeFrom{A0, B0, C0, A1, B1, C1, A0, B0, C0};
constexpr std::array<int, 9> kEdgeTo{B0, C0, A0, B1, C1, A1, A1, B1, C1};

}  // namespace

TriangularSolidShapeDefinition::TriangularSolidShapeDefinition(std::int32_t aspect, double length1,
                                                               double length2, double length3,
                                                               const Vector3D& rotation,
                                                               const Vector3D& translation)
    : Length1(length1), Length2(length2), Length3(length3) {
    // Aspect is inherited, so it cannot stand in the initializer list with the three lengths.
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

TriangularSolidShapeDefinition::TriangularSolidShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string TriangularSolidShapeDefinition::CommandLine() const {
    // The qualifier is needed because this class's own CommandString without parameters hides the
    // inherited one. The angles are held in radians and converted only here.
    return ShapeDefinition::CommandString(
        Aspect, "PlaceTriangularSolid",
        {Length1, Length2, Length3, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z),
         _translation.X, _translation.Y, _translation.Z});
}

std::vector<Vector3D> TriangularSolidShapeDefinition::Corners() const {
    const auto local = LocalCorners(Length2, Length3, Height(Length1, Length2));
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    // The check runs on the placed corners, so a rotation or translation that is not finite
    // empties the result just as a bad length does. One bad corner drops all six.
    std::array<Vector3D, 6> placed;
    for (std::size_t i = 0; i < local.size(); ++i) {
        placed[i] = m.Transform(local[i]);
    }
    // Picking would put colliders at not-a-number positions.
    if (!AllFinite(placed)) {
        return {};
    }
    return std::vector<Vector3D>(placed.begin(), placed.end());
}

Sequence<std::string> TriangularSolidShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Polygon3D> TriangularSolidShapeDefinition::GetEdges() const {
    const std::vector<Vector3D> corners = Corners();
    // The tables index up to C1, so an empty vector must be turned away before the loop.
    if (corners.empty()) {
        co_return;
    }
    for (std::size_t edge = 0; edge < kEdgeFrom.size(); ++edge) {
        co_yield Segment(corners[kEdgeFrom[edge]], corners[kEdgeTo[edge]], DetectionEdgeType::Default);
    }
}

Sequence<Vector3D> TriangularSolidShapeDefinition::GetCornerPoints() const {
    const std::vector<Vector3D> corners = Corners();
    for (const Vector3D& corner : corners) {
        co_yield corner;
    }
}

PseudoMesh TriangularSolidShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceTriangularSolid(Length1, Length2, Length3, _rotation.X, _rotation.Y, _rotation.Z,
                                _translation.X, _translation.Y, _translation.Z, Color);
}

PseudoMesh TriangularSolidShapeDefinition::PlaceTriangularSolid(double l1, double l2, double l3, double rx,
                                                                double ry, double rz, double tx, double ty,
                                                                double tz, const types::Color32& color) {
    DimensionCheck check("PlaceTriangularSolid");
    check.NotNegative("l1", l1).NotNegative("l2", l2).NotNegative("l3", l3);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    // The base may at most equal the two sides laid flat; a zero side gives no triangle at all.
    check.AtMost("l2 / (2 l1)", l2 / (2.0 * l1), 1.0);
    if (!check.Passed()) {
        return {};
    }

    // Computed only after the checks, which keep the arcsine's argument between 0 and 1.
    const double h = Height(l1, l2);
    const auto corners = LocalCorners(l2, l3, h);
    // The slanted sides face away from the apex: perpendicular to B–C (or A–C) in the YZ plane.
    const auto sideNormal = [](const Vector3D& tilted, const Vector3D& axis) {
        const Vector3D unit = tilted.Normalized();
        // A zero vector, or one that is not a number, fails this comparison and falls back to the
        // axis.
        return unit.SqrMagnitude() > 0.0 ? unit : axis;
    };
    // For sides 5 and base 6 the vector is (0, -3, 4), at right angles to C to B, which is (0, 4,
    // 3).
    const Vector3D sideBC = sideNormal(Vector3D(0.0, -l2 / 2.0, h), Vector3D::Forward);
    const Vector3D sideAC = sideNormal(Vector3D(0.0, -l2 / 2.0, -h), Vector3D::Back);

    // Two caps of 3 vertices and three sides of 4 make 18; two caps of 1 triangle and three sides
    // of 2 make 8.
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)), 18, 8,
                         false);
    // Vertices are numbered in the order written, and the triangles below rely on it: caps 0-2 and
    // 3-5, side B–C 6-9, side A–C 10-13, base 14-17. Corners are written again for each face
    // because a vertex carries a single normal.
    for (int corner : {A0, B0, C0}) {
        mesh.Vertex(corners[corner], Vector3D::Left);
    }
    for (int corner : {A1, B1, C1}) {
        mesh.Vertex(corners[corner], Vector3D::Right);
    }
    for (int corner : {B0, C0, B1, C1}) {
        mesh.Vertex(corners[corner], sideBC);
    }
    for (int corner : {A0, C0, A1, C1}) {
        mesh.Vertex(corners[corner], sideAC);
    }
    for (int corner : {A0, B0, A1, B1}) {
        mesh.Vertex(corners[corner], Vector3D::Up);
    }
    // The near cap runs A0, C0, B0 and the far cap A1, B1, C1; the opposite turn makes both face
    // outwards.
    mesh.Triangle(0, 2, 1);
    mesh.Triangle(3, 4, 5);
    mesh.Triangle(6, 7, 8);
    mesh.Triangle(7, 9, 8);
    mesh.Triangle(10, 12, 11);
    mesh.Triangle(11, 12, 13);
    mesh.Triangle(14, 15, 16);
    mesh.Triangle(15, 17, 16);
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
