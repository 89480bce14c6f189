#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"

namespace qzr::engine {

// A flat outline in the object's local x-y plane, placed by its transform and seen in the world x-y plane
// (z dropped), as the 2D views and their pointer picking work. Only colliders that are enabled on an active
// object take part in queries.
class Collider2D : public Component {
public:
    math::types::Vector2 offset;

    // The outline's corners in the world x-y plane, in order; fewer than three make a shape nothing hits.
    std::vector<math::types::Vector2> worldOutline() const { return Outline(); }
    // Points on the edge are inside.
    virtual bool OverlapPoint(const math::types::Vector2& point) const;
    // Distance from the point to the shape in the world x-y plane (0 inside).
    virtual float DistanceTo(const math::types::Vector2& point) const;
    // Whether the shape meets the axis-aligned rectangle between the two corners.
    bool OverlapArea(const math::types::Vector2& pointA, const math::types::Vector2& pointB) const;
    // The axis-aligned box of the world outline (empty at the origin for an empty outline).
    math::types::Rect bounds() const;
    // False only when the shape lies surely farther than `distance` from the point (judged by its box, with
    // room for rounding): a quick test before DistanceTo, never a substitute for it.
    bool MayBeWithin(const math::types::Vector2& point, float distance) const;
    // Whether the outline closes back to its first point (an edge collider's does not).
    virtual bool closedOutline() const { return true; }
    // Where a ray in the x-y plane meets the outline. A ray that starts inside hits at once: distance 0, at
    // its origin, with the normal against the ray.
    virtual RaycastHit2D Raycast(const math::types::Vector2& origin, const math::types::Vector2& direction,
                                 float distance) const;

protected:
    // The nearest crossing of the ray (unit direction) with the segments between consecutive points, and
    // with the closing segment when `closed`; no hit beyond `distance`.
    RaycastHit2D RaycastEdges(const math::types::Vector2& origin, const math::types::Vector2& direction,
                              float distance, const std::vector<math::types::Vector2>& points,
                              bool closed) const;
    // The corners in local space, offset not yet applied.
    virtual std::vector<math::types::Vector2> localOutline() const = 0;
    // Whether the local outline is still `cached`; kinds that keep their points compare them in place.
    virtual bool SameLocalOutline(const std::vector<math::types::Vector2>& cached) const {
        return SamePoints(localOutline(), cached);
    }
    // Equal to the bit (Vector2's == allows a small distance).
    static bool SamePoints(const std::vector<math::types::Vector2>& a,
                           const std::vector<math::types::Vector2>& b);
    // How far beyond its outline the shape reaches (an edge's radius).
    virtual float OutlineMargin() const { return 0.0F; }
    // The world outline, kept until the transform, the offset or the local outline changes. Valid until the
    // next call on this collider.
    const std::vector<math::types::Vector2>& Outline() const;

    void OnEnable() final;
    void OnDisable() final;

private:
    struct OutlineCache {
        std::uint64_t Stamp = 0;
        math::types::Vector2 Offset;
        std::vector<math::types::Vector2> Local;
        std::vector<math::types::Vector2> World;
        math::types::Rect Bounds;
    };
    mutable OutlineCache _outline;
};

}  // namespace qzr::engine
