#pragma once

// Cutting a mesh to an axis-aligned box, so that only the part of a shape inside a drawing's volume is
// measured.

#include <cstdint>
#include <vector>

#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/PseudoMesh.h"

namespace qzr::math {

class MeshClipper {
public:
    MeshClipper() = delete;

    // A new mesh of the triangles inside `clipBounds` (faces included), cut where they cross it. Every
    // triangle has three vertices of its own; the normals are recomputed, and colours, texture
    // coordinates and flags are not carried over. The mesh itself is not changed. Throws
    // base::ArgumentOutOfRangeError for a triangle index without a vertex.
    static PseudoMesh Clip(const PseudoMesh& mesh, const BoundsD& clipBounds);

    // Where the segment meets the plane, if it does (`crossing` is zero otherwise). A segment parallel to
    // the plane never meets it.
    static bool IntersectSegmentAndPlane(const Vector3D& start, const Vector3D& end,
                                         const Vector3D& planeNormal, const Vector3D& planePoint,
                                         Vector3D& crossing);

    // Appends the vertex and its new index.
    static void AddIntersectionVertexToList(std::vector<Vector3D>& vertices,
                                            std::vector<std::int32_t>& triangles, const Vector3D& vertex);
    // Appends one triangle of three new vertices.
    static void AddIntersectionVertexToList(std::vector<Vector3D>& vertices,
                                            std::vector<std::int32_t>& triangles, const Vector3D& a,
                                            const Vector3D& b, const Vector3D& c);
};

}  // namespace qzr::math
