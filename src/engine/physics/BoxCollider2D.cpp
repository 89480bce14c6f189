#include "engine/physics/BoxCollider2D.h"

namespace qzr::engine {

using math::types::Vector2;

std::vector<Vector2> BoxCollider2D::localOutline() const {
    const Vector2 h = size * 0.5F;
    return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

}  // namespace qzr::engine
