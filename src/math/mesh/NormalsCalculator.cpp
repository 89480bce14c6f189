/*
 * Computes vertex normals by adding up the cross products of the triangles around each vertex and
 * normalising the sums at the end. The overload for whole lists forwards to the one for ranges,
 * which does the work; the overload for a mesh runs it on copies and then rebuilds the mesh around
 * the result. Next to the sums, the last face normal seen by each vertex is kept as a substitute
 * for sums that cancel out.
 */
#include "math/mesh/NormalsCalculator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/mesh/PseudoMesh.h"

namespace qzr::math {

namespace {

// The single-precision 1e-5: below it in every component a summed normal counts as cancelled.
constexpr double CancelledComponent = 9.999999747378752e-6;

// Subtracts rather than adding start and count, so nothing can overflow; the test of start against
// size must come first or the subtraction would wrap. With size 5 and start 2, a count of 3 fits
// and 4 does not. An empty range at the very end is accepted.
bool InRange(std::size_t size, int start, int count) {
    return start >= 0 && count >= 0 && static_cast<std::size_t>(start) <= size &&
           static_cast<std::size_t>(count) <= size - static_cast<std::size_t>(start);
}

}  // namespace

void NormalsCalculator::CalculateNormals(std::span<const Vector3D> vertices,
                                         std::span<const std::int32_t> indices, std::span<Vector3D> result) {
    CalculateNormals(vertices, indices, 0, static_cast<int>(vertices.size()), 0,
                     static_cast<int>(indices.size()), 0, result);
}

void NormalsCalculator::CalculateNormals(std::span<const Vector3D> vertices,
                                         std::span<const std::int32_t> indices, int verticesStartIndex,
                                         int verticesCount, int indicesStartIndex, int indicesCount,
                                         int normalsStartIndex, std::span<Vector3D> result) {
    // The normal range is checked with verticesCount because each vertex of the range owns one
    // entry. These checks run before anything is written.
    if (!InRange(vertices.size(), verticesStartIndex, verticesCount) ||
        !InRange(indices.size(), indicesStartIndex, indicesCount) ||
        !InRange(result.size(), normalsStartIndex, verticesCount)) {
        throw base::ArgumentOutOfRangeError("The vertex, index or normal range lies outside its list.");
    }
    // Turns an absolute vertex number into a position within the range: with a start of 1, vertex
    // 3 becomes slot 2. It throws from inside the triangle loop, so by then the result entries may
    // already hold unfinished sums.
    const auto slot = [&](std::int32_t vertex) -> std::size_t {
        if (vertex < verticesStartIndex || vertex - verticesStartIndex >= verticesCount) {
            throw base::ArgumentOutOfRangeError("Triangle index " + std::to_string(vertex) +
                                                " lies outside the vertex range.");
        }
        return static_cast<std::size_t>(vertex - verticesStartIndex);
    };

    const auto count = static_cast<std::size_t>(verticesCount);
    // Confines all writes to this range, so the entries around it keep their values.
    const std::span<Vector3D> normals = result.subspan(static_cast<std::size_t>(normalsStartIndex), count);
    // Normals already in the list are no part of this mesh's shape: summing onto them would tilt the
    // result, so every entry starts from zero.
    std::fill(normals.begin(), normals.end(), Vector3D::Zero);
    std::vector<Vector3D> fallback(count, Vector3D::Zero);

    const auto first = static_cast<std::size_t>(indicesStartIndex);
    const std::size_t end = first + static_cast<std::size_t>(indicesCount);
    for (std::size_t t = first; t + 2 < end; t += 3) {
        const std::size_t a = slot(indices[t]);
        const std::size_t b = slot(indices[t + 1]);
        const std::size_t c = slot(indices[t + 2]);
        // Positions are read by absolute index, while the sums below use the slots relative to the
        // range.
        const Vector3D& p0 = vertices[static_cast<std::size_t>(indices[t])];
        const Vector3D& p1 = vertices[static_cast<std::size_t>(indices[t + 1])];
        const Vector3D& p2 = vertices[static_cast<std::size_t>(indices[t + 2])];
        // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
        // larger faces pull the sum further.
        const Vector3D n = Vector3D::Cross(p1 - p0, p2 - p0);
        for (const std::size_t s : {a, b, c}) {
            normals[s] += n;
            // Overwritten each time, so the order of the triangles decides which normal survives
            // here.
            fallback[s] = n;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3D& sum = normals[i];
        // All three components must be small. For a vertex used by a single triangle the sum and
        // the fallback are equal, so the choice makes no difference.
        const bool cancelled = std::fabs(sum.X) < CancelledComponent &&
                               std::fabs(sum.Y) < CancelledComponent && std::fabs(sum.Z) < CancelledComponent;
        normals[i] = Vector3D::Normalize(cancelled ? fallback[i] : sum);
    }
}

void NormalsCalculator::CalculateNormals(PseudoMesh& mesh) {
    std::vector<Vector3D> vertices = mesh.GetVertices(false).ToVector();
    // The normals go into a separate list, and the mesh is not touched until the calculation has
    // succeeded; a bad index therefore throws with the mesh unchanged.
    std::vector<Vector3D> normals(vertices.size(), Vector3D::Zero);
    CalculateNormals(vertices, mesh.Triangles, normals);
    // Triangles may be moved only now, since the calculation above still reads them.
    PseudoMesh rebuilt(std::move(vertices), std::move(mesh.Triangles), std::move(normals),
                       std::move(mesh.GetColors()), std::move(mesh.GetUvs()));
    // Flags are not among the constructor's arguments, so they are carried over separately;
    // without this line they would be lost.
    rebuilt.Flags = std::move(mesh.Flags);
    mesh = std::move(rebuilt);
}

}  // namespace qzr::math
