#pragma once

#include <algorithm>

#include <vector>

#include "engine/physics/Collider2D.h"

namespace qzr::engine {

// An open polyline through `points`, in order: points within edgeRadius of it are on it.
class EdgeCollider2D final : public Collider2D {
public:
    std::vector<math::types::Vector2> points;
    float edgeRadius = 0.0F;

    bool OverlapPoint(const math::types::Vector2& point) const override;
    RaycastHit2D Raycast(const math::types::Vector2& origin, const math::types::Vector2& direction,
                         float distance) const override;
    // The distance from the point to the nearest segment, in the world x-y plane.
    float Distance(const math::types::Vector2& point) const;
    float DistanceTo(const math::types::Vector2& point) const override {
        return std::max(0.0F, Distance(point) - edgeRadius);
    }
    bool closedOutline() const override { return false; }

protected:
    std::vector<math::types::Vector2> localOutline() const override { return points; }
    bool SameLocalOutline(const std::vector<math::types::Vector2>& cached) const override {
        return SamePoints(points, cached);
    }
    float OutlineMargin() const override { return edgeRadius; }
};

}  // namespace qzr::engine
