/*
 * Cuts a mesh to a box by running its triangle list through one plane after another, the output of
 * each pass being the input of the next. A pass copies the triangles that lie inside its plane,
 * drops those outside and cuts the rest at the points where their edges cross the plane. The
 * passes carry bare positions and indices only, so the normals are computed once, after the last
 * plane. Index checking also happens once, before the first pass, because the passes read vertices
 * unchecked and write indices that match their own output.
 */
#include "math/mesh/MeshClipper.h"

#include <cmath>
#include <string>

#include "base/Errors.h"
#include "math/algebra/Plane.h"
#include "math/mesh/NormalsCalculator.h"

namespace qzr::math {

namespace {

// The smallest positive double: only an exactly parallel segment is rejected.
constexpr double SmallestDenominator = 4.9406564584124654e-324;

// Handles one plane. Every index must already be valid for `vertices`, and the output lists must
// be different objects from the input lists, since a, b and c stay references into the input while
// the output grows.
void ClipToPlane(const std::vector<Vector3D>& vertices, const std::vector<std::int32_t>& indices,
                 const Plane& plane, std::vector<Vector3D>& outVertices,
                 std::vector<std::int32_t>& outIndices) {
    const Vector3D& normal = plane.Normal;
    const Vector3D& origin = plane.Origin;
    // Comparing t + 2 with the size keeps the unsigned arithmetic from wrapping on an empty list,
    // and leaves out one or two trailing indices.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vector3D& a = vertices[static_cast<std::size_t>(indices[t])];
        const Vector3D& b = vertices[static_cast<std::size_t>(indices[t + 1])];
        const Vector3D& c = vertices[static_cast<std::size_t>(indices[t + 2])];
        const bool inA = plane.IsInner(a);
        const bool inB = plane.IsInner(b);
        const bool inC = plane.IsInner(c);

        // Even an untouched triangle gets three new vertices, so corners shared in the input are
        // no longer shared afterwards.
        if (inA && inB && inC) {
            MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, a, b, c);
            continue;
        }
        if (!inA && !inB && !inC) {
            continue;
        }
        Vector3D pab;
        Vector3D pac;
        Vector3D pbc;
        const auto cross = [&](const Vector3D& s, const Vector3D& e, Vector3D& p) {
            return MeshClipper::IntersectSegmentAndPlane(s, e, normal, origin, p);
        };
        // Two corners inside leave a four-sided piece, here pab, b, c, pac, which is split along
        // the line from c to pab. The corner order in every branch follows the turn of a, b, c, so
        // the pieces face the same way as the original triangle and the normals computed later do
        // not flip.
        if (inB && inC) {
            if (cross(a, b, pab) && cross(a, c, pac)) {
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, b, c, pab);
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, c, pac, pab);
            }
        } else if (inA && inC) {
            if (cross(a, b, pab) && cross(b, c, pbc)) {
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, a, pab, c);
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, c, pab, pbc);
            }
        } else if (inA && inB) {
            if (cross(a, c, pac) && cross(b, c, pbc)) {
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, a, b, pac);
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, b, pbc, pac);
            }
        } else if (inA) {
            // One corner inside leaves a single smaller triangle. As in the other cases, nothing
            // is written unless both crossings are found.
            if (cross(a, b, pab) && cross(a, c, pac)) {
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, a, pab, pac);
            }
        } else if (inB) {
            if (cross(a, b, pab) && cross(b, c, pbc)) {
                MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, b, pbc, pab);
            }
        } else if (cross(a, c, pac) && cross(b, c, pbc)) {
            MeshClipper::AddIntersectionVertexToList(outVertices, outIndices, c, pac, pbc);
        }
    }
}

}  // namespace

PseudoMesh MeshClipper::Clip(const PseudoMesh& mesh, const BoundsD& clipBounds) {
    std::vector<Vector3D> vertices = mesh.GetVertices(false).ToVector();
    std::vector<std::int32_t> indices = mesh.Triangles;
    // Must come before the passes, because ClipToPlane indexes the vertices without a check. The
    // sign is tested first, since a negative index would turn into a huge value in the cast.
    for (const std::int32_t index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
            throw base::ArgumentOutOfRangeError("Triangle index " + std::to_string(index) +
                                                " has no vertex.");
        }
    }
    for (const Plane& plane : clipBounds.Planes()) {
        std::vector<Vector3D> nextVertices;
        std::vector<std::int32_t> nextIndices;
        ClipToPlane(vertices, indices, plane, nextVertices, nextIndices);
        vertices = std::move(nextVertices);
        indices = std::move(nextIndices);
    }
    PseudoMesh result(std::move(vertices), std::move(indices));
    // Each vertex now belongs to one triangle only, so the result carries flat face normals with
    // no smoothing across edges.
    NormalsCalculator::CalculateNormals(result);
    return result;
}

bool MeshClipper::IntersectSegmentAndPlane(const Vector3D& start, const Vector3D& end,
                                           const Vector3D& planeNormal, const Vector3D& planePoint,
                                           Vector3D& crossing) {
    // Cleared before any early return, so `crossing` must not be the same object as `start` or
    // `end`.
    crossing = Vector3D::Zero;
    const Vector3D direction = end - start;
    const double den = Vector3D::Dot(planeNormal, direction);
    if (std::fabs(den) < SmallestDenominator) {
        return false;
    }
    // The position along the segment, 0 at `start` and 1 at `end`, both of which count as hits.
    // From (0, 0, 0) to (2, 0, 0) with normal (1, 0, 0) and plane point (1, 5, 5), den is 2 and s
    // is 1 / 2, giving (1, 0, 0). The length of the normal cancels out, so it need not be a unit
    // vector.
    const double s = -Vector3D::Dot(planeNormal, start - planePoint) / den;
    if (s < 0.0 || s > 1.0) {
        return false;
    }
    crossing = start + direction * s;
    return true;
}

void MeshClipper::AddIntersectionVertexToList(std::vector<Vector3D>& vertices,
                                              std::vector<std::int32_t>& triangles, const Vector3D& vertex) {
    vertices.push_back(vertex);
    // Taken after the push, so the index is that of the vertex just added: 0 for the first one.
    triangles.push_back(static_cast<std::int32_t>(vertices.size()) - 1);
}

void MeshClipper::AddIntersectionVertexToList(std::vector<Vector3D>& vertices,
                                              std::vector<std::int32_t>& triangles, const Vector3D& a,
                                              const Vector3D& b, const Vector3D& c) {
    // a, b and c must not refer into `vertices`, because the first append may move its storage and
    // leave the other two dangling.
    AddIntersectionVertexToList(vertices, triangles, a);
    AddIntersectionVertexToList(vertices, triangles, b);
    AddIntersectionVertexToList(vertices, triangles, c);
}

}  // namespace qzr::math
