#pragma once

#include <cstdint>
#include <vector>

#include "math/algebra/Vector2D.h"

namespace qzr::math {

// A plane triangle mesh: vertices and three indices per triangle.
class Mesh2D {
public:
    void AddVertex(const Vector2D& vertex) { _vertices.push_back(vertex); }
    void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c);

    const std::vector<Vector2D>& GetVertices() const { return _vertices; }
    const std::vector<std::int32_t>& GetTriangles() const { return _triangles; }

private:
    std::vector<Vector2D> _vertices;
    std::vector<std::int32_t> _triangles;
};

}  // namespace qzr::math
