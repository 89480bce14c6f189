#pragma once

// Smooth vertex normals from triangles: each vertex gets the normalised sum of the face normals of its
// triangles, weighted by their area.

#include <cstdint>
#include <span>

#include "math/algebra/Vector3D.h"

namespace qzr::math {

class PseudoMesh;

class NormalsCalculator {
public:
    NormalsCalculator() = delete;

    // All vertices and all indices; `result` needs one entry per vertex.
    static void CalculateNormals(std::span<const Vector3D> vertices, std::span<const std::int32_t> indices,
                                 std::span<Vector3D> result);
    // The vertices [verticesStartIndex, verticesStartIndex + verticesCount) and the triangles of the index
    // range; indices are absolute vertex numbers, and the normal of vertex i is
    // result[i - verticesStartIndex + normalsStartIndex]. Those entries are overwritten, whatever they
    // held. A vertex whose face normals cancel keeps the normal of the last triangle that used it; a
    // vertex in no triangle gets the zero vector. Throws base::ArgumentOutOfRangeError when a range or
    // an index falls outside the lists.
    static void CalculateNormals(std::span<const Vector3D> vertices, std::span<const std::int32_t> indices,
                                 int verticesStartIndex, int verticesCount, int indicesStartIndex,
                                 int indicesCount, int normalsStartIndex, std::span<Vector3D> result);

    // Replaces the mesh's normals by smooth ones from its triangles; everything else is kept.
    static void CalculateNormals(PseudoMesh& mesh);
};

}  // namespace qzr::math
