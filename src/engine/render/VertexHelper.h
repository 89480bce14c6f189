#pragma once

// Vertices and triangles collected while a drawable builds its mesh: positions, one colour per vertex,
// texture coordinates (none, or one per vertex) and triangles as index triples.

#include <cstdint>
#include <vector>

#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

struct VertexHelper {
    std::vector<math::types::Vector3> Positions;
    std::vector<math::types::Color32> Colors;
    // Texture coordinates, either none or one per vertex.
    std::vector<math::types::Vector2> UVs;
    std::vector<std::int32_t> Triangles;

    std::int32_t currentVertCount() const { return static_cast<std::int32_t>(Positions.size()); }
    void AddVert(const math::types::Vector2& position, const math::types::Color32& color) {
        Positions.emplace_back(position.x, position.y, 0.0F);
        Colors.push_back(color);
    }
    void AddVert(const math::types::Vector2& position, const math::types::Color32& color,
                 const math::types::Vector2& uv) {
        AddVert(position, color);
        UVs.push_back(uv);
    }
    void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c) {
        Triangles.insert(Triangles.end(), {a, b, c});
    }
    void Clear() {
        Positions.clear();
        Colors.clear();
        UVs.clear();
        Triangles.clear();
    }
};

}  // namespace qzr::engine
