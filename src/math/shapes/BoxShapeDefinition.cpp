/*
 * Turns three lengths and a placement into corners, edges, a command line and a mesh. The unplaced
 * corners come from one helper, and their order is the contract that the edge tables and the face
 * table index into. Corner and edge queries place those corners with the stored rotation and
 * translation, while the mesh path hands the unplaced corners and the matrix to a mesh writer.
 */
#include "math/shapes/BoxShapeDefinition.h"

#include <array>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ShapeMeshWriter.h"

namespace qzr::math {

namespace {

// Corner indices a..h.
enum Corner { A, B, C, D, E, F, G, H };

// The order must match the Corner enum: x changes slowest, then y, then z. Note that l2 runs along
// z and l3 along y, so lengths 2, 4, 6 give a = (0, -3, -2) and h = (2, 3, 2).
std::array<Vector3D, 8> LocalCorners(double l1, double l2, double l3) {
    const double h2 = l2 / 2.0;
    const double h3 = l3 / 2.0;
    return {Vector3D(0.0, -h3, -h2), Vector3D(0.0, -h3, h2), Vector3D(0.0, h3, -h2), Vector3D(0.0, h3, h2),
            Vector3D(l1, -h3, -h2),  Vector3D(l1, -h3, h2),  Vector3D(l1, h3, -h2),  Vector3D(l1, h3, h2)};
}

// The twelve edges as corner pairs.
constexpr std::array<int, 12> kEdgeFrom{A, A, A, B, B, C, C, D, E, E, F, G};
// Entry i belongs to entry i of kEdgeFrom, so both arrays must be changed together. Index 2, for
// example, joins A to E along x.
constexpr std::array<int, 12> kEdgeTo{B, C, E, D, F, D, G, H, F, G, H, H};

}  // namespace

BoxShapeDefinition::BoxShapeDefinition(std::int32_t aspect, double length1, double length2, double length3,
                                       const Vector3D& rotation, const Vector3D& translation)
    : Length1(length1), Length2(length2), Length3(length3) {
    Aspect = aspect;
    SetRotation(rotation);
    SetTranslation(translation);
}

BoxShapeDefinition::BoxShapeDefinition(const Body& body) {
    ReadCommonFields(body);
    // A length cell without a value makes its getter throw, so no box is built from a partly
    // filled body.
    Length1 = body.Length1();
    Length2 = body.Length2();
    Length3 = body.Length3();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::vector<Vector3D> BoxShapeDefinition::Corners() const {
    const Matrix4D m = Helper::GetTransformationMatrix(_rotation, _translation);
    const auto local = LocalCorners(Length1, Length2, Length3);
    std::vector<Vector3D> corners;
    corners.reserve(local.size());
    for (const auto& corner : local) {
        corners.push_back(m.Transform(corner));
    }
    return corners;
}

std::string BoxShapeDefinition::CommandLine() const {
    // The stored angles are in radians and only the text form uses degrees; GetMesh passes them on
    // unconverted.
    return ShapeDefinition::CommandString(
        Aspect, "PlaceBox",
        {Length1, Length2, Length3, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z),
         _translation.X, _translation.Y, _translation.Z});
}

Sequence<std::string> BoxShapeDefinition::CommandString() const {
    co_yield CommandLine();
}

Sequence<Polygon3D> BoxShapeDefinition::GetEdges() const {
    // The corners are a local of the coroutine and live across its yields. The box itself is
    // reached through a plain pointer, so it must outlive the sequence.
    const std::vector<Vector3D> corners = Corners();
    for (std::size_t edge = 0; edge < kEdgeFrom.size(); ++edge) {
        co_yield Segment(corners[kEdgeFrom[edge]], corners[kEdgeTo[edge]], DetectionEdgeType::Default);
    }
}

Sequence<Vector3D> BoxShapeDefinition::GetCornerPoints() const {
    const std::vector<Vector3D> corners = Corners();
    for (const Vector3D& corner : corners) {
        co_yield corner;
    }
}

PseudoMesh BoxShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceBox(Length1, Length2, Length3, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                    _translation.Y, _translation.Z, Color);
}

PseudoMesh BoxShapeDefinition::PlaceBox(double l1, double l2, double l3, double rx, double ry, double rz,
                                        double tx, double ty, double tz, const types::Color32& color) {
    DimensionCheck check("PlaceBox");
    // Zero lengths are accepted and give a flat box. A failed check ends in an empty mesh rather
    // than an exception, so callers must expect one without vertices.
    check.NotNegative("l1", l1).NotNegative("l2", l2).NotNegative("l3", l3);
    check.Finite("rx", rx).Finite("ry", ry).Finite("rz", rz).Finite("tx", tx).Finite("ty", ty).Finite("tz",
                                                                                                      tz);
    if (!check.Passed()) {
        return {};
    }

    struct Face {
        Vector3D normal;
        std::array<int, 4> corners;
        std::array<int, 6> triangles;  // relative to the face's first vertex
    };
    // Each triangle is ordered so that the cross product of its edges points along the face
    // normal: A, D, C on the first face gives -x. The first two faces list their corners around
    // the rim and the others row by row, so the index patterns cannot be swapped between faces.
    static constexpr std::array<Face, 6> kFaces{{
        {Vector3D(-1.0, 0.0, 0.0), {A, C, D, B}, {0, 2, 1, 2, 0, 3}},
        {Vector3D(1.0, 0.0, 0.0), {E, G, H, F}, {0, 1, 2, 0, 2, 3}},
        {Vector3D(0.0, 0.0, -1.0), {A, C, E, G}, {0, 1, 2, 1, 3, 2}},
        {Vector3D(0.0, 0.0, 1.0), {B, D, F, H}, {0, 2, 1, 1, 2, 3}},
        {Vector3D(0.0, -1.0, 0.0), {A, B, E, F}, {0, 2, 1, 1, 2, 3}},
        {Vector3D(0.0, 1.0, 0.0), {C, D, G, H}, {0, 1, 2, 1, 3, 2}},
    }};

    const auto corners = LocalCorners(l1, l2, l3);
    // Six faces with four vertices and two triangles each make 24 and 12.
    ShapeMeshWriter mesh(Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz)), 24, 12,
                         false);
    std::int32_t first = 0;
    for (const Face& face : kFaces) {
        for (int corner : face.corners) {
            mesh.Vertex(corners[corner], face.normal);
        }
        const auto& t = face.triangles;
        mesh.Triangle(first + t[0], first + t[1], first + t[2]);
        mesh.Triangle(first + t[3], first + t[4], first + t[5]);
        // Moves the base index past this face's vertices, so the second face's 0, 1, 2 become 4,
        // 5, 6.
        first += 4;
    }
    // Finish is called on an rvalue, so the writer counts as used up afterwards.
    return std::move(mesh).Finish(color);
}

}  // namespace qzr::math
