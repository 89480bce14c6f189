#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/VertexWrapper.h"
#include "math/types/Color32.h"
#include "math/types/Vector3.h"

namespace qzr::math {

struct Matrix4D;

// The double-precision triangle mesh of all generated geometry, in engineering coordinates (Z up).
// Vertex i has position i and, where those lists are not empty, normal i, colour i and texture
// coordinate i. A mesh is built by one caller and then only read.
class PseudoMesh {
public:
    using Vector3DView = VertexWrapper<Vector3D, Vector3D>;
    using SceneVectorView = VertexWrapper<Vector3D, types::Vector3>;

    PseudoMesh() = default;
    // Adopts the lists. Empty normals, colours or texture coordinates mean the mesh has none; present
    // ones must have one entry per vertex (base::ArgumentError otherwise).
    PseudoMesh(std::vector<Vector3D> vertices, std::vector<std::int32_t> triangles,
               std::vector<Vector3D> normals = {}, std::vector<types::Color32> colors = {},
               std::vector<Vector2D> uv = {});
    // Every vertex gets `color`; no texture coordinates.
    PseudoMesh(std::vector<Vector3D> vertices, std::vector<std::int32_t> triangles,
               std::vector<Vector3D> normals, types::Color32 color);

    // Vertex indices, three per triangle, counter-clockwise about the outward normal for closed shapes.
    std::vector<std::int32_t> Triangles;
    // Three flags per triangle from the flagged TrianglesAdd; kept for consumers, never interpreted here.
    std::vector<bool> Flags;

    // Appends m.Transform(vertex), m.Rotate(normal) (not renormalised) and the colour.
    void VerticesAdd(const Vector3D& vertex, const Vector3D& normal, const types::Color32& color,
                     const Matrix4D& m);
    void TrianglesAdd(std::int32_t a, std::int32_t b, std::int32_t c);
    void TrianglesAdd(std::int32_t a, std::int32_t b, std::int32_t c, bool ea, bool eb, bool ec);

    // Live views; (X, Z, Y) when swapYWithZ. They must not outlive the mesh.
    Vector3DView GetVertices(bool swapYWithZ) const { return {_vertices, swapYWithZ, &Swap}; }
    Vector3DView GetNormals(bool swapYWithZ) const { return {_normals, swapYWithZ, &Swap}; }
    // The same, narrowed to the scene's single-precision vectors after the optional exchange.
    SceneVectorView GetSceneVertices(bool swapYWithZ) const {
        return {_vertices, swapYWithZ, &ConvertAndSwap};
    }
    SceneVectorView GetSceneNormals(bool swapYWithZ) const { return {_normals, swapYWithZ, &ConvertAndSwap}; }

    std::vector<types::Color32>& GetColors() { return _colors; }
    const std::vector<types::Color32>& GetColors() const { return _colors; }
    std::vector<Vector2D>& GetUvs() { return _uvs; }
    const std::vector<Vector2D>& GetUvs() const { return _uvs; }

    // The first vertex colour, or none when the mesh has no colours.
    std::optional<types::Color32> Color() const;

    // The box spanned by the vertices, Y and Z exchanged when swapYWithZ, each extent at least 0.001
    // so that flat meshes still have a volume. None for a mesh without vertices: there is nothing to
    // place, and callers skip it rather than carry a box of not-a-number values.
    std::optional<BoundsD> GetBounds(bool swapYWithZ) const;

    static Vector3D Swap(const Vector3D& vector, bool swapYWithZ);
    static types::Vector3 ConvertAndSwap(const Vector3D& vector, bool swapYWithZ);

private:
    void Adopt(std::vector<Vector3D> vertices, std::vector<std::int32_t> triangles,
               std::vector<Vector3D> normals, std::vector<types::Color32> colors, std::vector<Vector2D> uv);
    void ValidateInput(const std::vector<Vector3D>& vertices, const std::vector<Vector3D>& normals,
                       const std::vector<types::Color32>& colors, const std::vector<Vector2D>& uv) const;

    std::vector<Vector3D> _vertices;
    std::vector<Vector2D> _uvs;
    std::vector<Vector3D> _normals;
    std::vector<types::Color32> _colors;
};

}  // namespace qzr::math
