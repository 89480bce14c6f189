#pragma once

// Builds the mesh of a shape into lists sized up front, so that a mesh costs a handful of allocations
// whatever its quality. Shapes mesh on worker threads for every primitive of a plant.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/PseudoMesh.h"
#include "math/types/Color32.h"

namespace qzr::math {

// Vector3D::Normalized for the meshers' inner loops: one division instead of three, so components may
// differ from it in the last bit. Vectors whose squared length underflows or overflows go through
// Vector3D::Normalized itself.
inline Vector3D UnitOrZero(const Vector3D& v) {
    const double squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    if (squared > 1e-300 && squared < 1e300) {
        const double inverse = 1.0 / std::sqrt(squared);
        return {v.X * inverse, v.Y * inverse, v.Z * inverse};
    }
    return v.Normalized();
}

class ShapeMeshWriter {
public:
    // The counts are what the shape will add; more is allowed, but costs a reallocation.
    ShapeMeshWriter(const Matrix4D& m, std::size_t vertexCount, std::size_t triangleCount, bool withFlags)
        : _m(m) {
        _vertices.reserve(vertexCount);
        _normals.reserve(vertexCount);
        _triangles.reserve(triangleCount * 3);
        if (withFlags) {
            // Most flags are false: set the few true ones in place instead of appending bits.
            _flags.assign(triangleCount * 3, false);
        }
    }

    // The local vertex placed by the matrix and its normal turned by it (not renormalised), as
    // PseudoMesh::VerticesAdd does.
    [[gnu::always_inline]] void Vertex(const Vector3D& position, const Vector3D& normal) {
        const Matrix4D& m = _m;
        _vertices.emplace_back(m.M00 * position.X + m.M01 * position.Y + m.M02 * position.Z + m.M03,
                               m.M10 * position.X + m.M11 * position.Y + m.M12 * position.Z + m.M13,
                               m.M20 * position.X + m.M21 * position.Y + m.M22 * position.Z + m.M23);
        _normals.emplace_back(m.M00 * normal.X + m.M01 * normal.Y + m.M02 * normal.Z,
                              m.M10 * normal.X + m.M11 * normal.Y + m.M12 * normal.Z,
                              m.M20 * normal.X + m.M21 * normal.Y + m.M22 * normal.Z);
    }

    [[gnu::always_inline]] void Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        _triangles.push_back(a);
        _triangles.push_back(b);
        _triangles.push_back(c);
    }

    // The flags belong to the edges a→b, b→c and c→a.
    void Triangle(std::int32_t a, std::int32_t b, std::int32_t c, bool ea, bool eb, bool ec) {
        const std::size_t first = _triangles.size();
        Triangle(a, b, c);
        if (_flags.size() < first + 3) {
            _flags.resize(first + 3, false);
        }
        if (ea) {
            _flags[first] = true;
        }
        if (eb) {
            _flags[first + 1] = true;
        }
        if (ec) {
            _flags[first + 2] = true;
        }
    }

    // Every vertex gets `color`; no texture coordinates.
    PseudoMesh Finish(const types::Color32& color) && {
        if (!_flags.empty()) {
            _flags.resize(_triangles.size());
        }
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
