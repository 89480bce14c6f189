#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace qzr::engine {

// A simple polygon through `points`, in order (either winding), closed back to the first point.
class PolygonCollider2D final : public Collider2D {
public:
    std::vector<math::types::Vector2> points;

protected:
    std::vector<math::types::Vector2> localOutline() const override { return points; }
    bool SameLocalOutline(const std::vector<math::types::Vector2>& cached) const override {
        return SamePoints(points, cached);
    }
};

}  // namespace qzr::engine
