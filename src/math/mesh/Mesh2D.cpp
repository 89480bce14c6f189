#include "math/mesh/Mesh2D.h"

namespace qzr::math {

void Mesh2D::AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    _triangles.push_back(a);
    _triangles.push_back(b);
    _triangles.push_back(c);
}

}  // namespace qzr::math
