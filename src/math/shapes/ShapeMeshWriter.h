#pragma once

// Builds the mesh of a shape into lists sized up front, so that a mesh costs a handful of allocations
// whatever its quality. Shapes mesh on worker threads for every primitive of a plant.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/PseudoMesh.h"
#include "math/types/Color32.h"

namespace qzr::math {

class ShapeMeshWriter {
public:
    // The counts are what the shape will add; more is allowed, but costs a reallocation.
    ShapeMeshWriter(const Matrix4D& m, std::size_t vertexCount, std::size_t triangleCount, bool withFlags)
        : _m(m) {
        _vertices.reserve(vertexCount);
        _normals.reserve(vertexCount);
        _triangles.reserve(triangleCount * 3);
        if (withFlags) {
            _flags.reserve(triangleCount * 3);
        }
    }

    // The local vertex placed by the matrix and its normal turned by it (not renormalised), as
    // PseudoMesh::VerticesAdd does.
    void Vertex(const Vector3D& position, const Vector3D& normal) {
        const Matrix4D& m = _m;
        _vertices.emplace_back(m.M00 * position.X + m.M01 * position.Y + m.M02 * position.Z + m.M03,
                               m.M10 * position.X + m.M11 * position.Y + m.M12 * position.Z + m.M13,
                               m.M20 * position.X + m.M21 * position.Y + m.M22 * position.Z + m.M23);
        _normals.emplace_back(m.M00 * normal.X + m.M01 * normal.Y + m.M02 * normal.Z,
                              m.M10 * normal.X + m.M11 * normal.Y + m.M12 * normal.Z,
                              m.M20 * normal.X + m.M21 * normal.Y + m.M22 * normal.Z);
    }

    void Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        _triangles.push_back(a);
        _triangles.push_back(b);
        _triangles.push_back(c);
    }

    // The flags belong to the edges a→b, b→c and c→a.
    void Triangle(std::int32_t a, std::int32_t b, std::int32_t c, bool ea, bool eb, bool ec) {
        Triangle(a, b, c);
        _flags.push_back(ea);
        _flags.push_back(eb);
        _flags.push_back(ec);
    }

    // Every vertex gets `color`; no texture coordinates.
    PseudoMesh Finish(const types::Color32& color) && {
        PseudoMesh mesh(std::move(_vertices), std::move(_triangles), std::move(_normals), color);
        mesh.Flags = std::move(_flags);
        return mesh;
    }

private:
    Matrix4D _m;
    std::vector<Vector3D> _vertices;
    std::vector<Vector3D> _normals;
    std::vector<std::int32_t> _triangles;
    std::vector<bool> _flags;
};

}  // namespace qzr::math
