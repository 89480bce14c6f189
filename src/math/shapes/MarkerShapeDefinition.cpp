/*
 * Joins part meshes into one by copying their vertices in order and rebasing their triangle
 * indices to match.
 */
#include "math/shapes/MarkerShapeDefinition.h"

#include <cstdint>

#include "math/algebra/Matrix4D.h"

namespace qzr::math {

PseudoMesh MergeMarkerParts(std::span<const PseudoMesh> parts, const Matrix4D& m, const types::Color32& color,
                            bool keepNormals) {
    PseudoMesh merged;
    std::int32_t offset = 0;
    for (const PseudoMesh& part : parts) {
        const auto vertices = part.GetVertices(false);
        const auto normals = part.GetNormals(false);
        for (std::int32_t i = 0; i < vertices.Count(); ++i) {
            merged.VerticesAdd(vertices[i], keepNormals ? normals[i] : vertices[i], color, m);
        }
        for (std::int32_t index : part.Triangles) {
            merged.Triangles.push_back(index + offset);
        }
        // Moves on only after the part's indices are copied: parts of 104, 98 and 98 vertices use
        // the offsets 0, 104 and 202.
        offset += vertices.Count();
    }
    return merged;
}

}  // namespace qzr::math
