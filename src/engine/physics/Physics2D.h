#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "math/types/Vector2.h"

namespace qzr::engine {

class Collider2D;

// Point and ray queries against the 2D colliders of the current scene, in the world x-y plane, with layer
// masks as in Physics.
class Physics2D {
public:
    // The first collider under the point (see OverlapPointAll), or null.
    static Collider2D* OverlapPoint(const math::types::Vector2& point,
                                    int layerMask = Physics::kDefaultRaycastLayers);
    // Every collider under the point, the one nearest to a viewer looking along +z (smallest world z) first;
    // equal depths in the order the colliders were switched on.
    static std::vector<Collider2D*> OverlapPointAll(const math::types::Vector2& point,
                                                    int layerMask = Physics::kDefaultRaycastLayers);
    static RaycastHit2D Raycast(const math::types::Vector2& origin, const math::types::Vector2& direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = Physics::kDefaultRaycastLayers);
    // Nearest first.
    static std::vector<RaycastHit2D> RaycastAll(const math::types::Vector2& origin,
                                                const math::types::Vector2& direction,
                                                float distance = std::numeric_limits<float>::infinity(),
                                                int layerMask = Physics::kDefaultRaycastLayers);

    // Colliders within `radius` of the point, written into `results` in the order they were switched on;
    // returns how many were written (no more than fit).
    static int OverlapCircleNonAlloc(const math::types::Vector2& point, float radius,
                                     std::span<Collider2D*> results,
                                     int layerMask = Physics::kDefaultRaycastLayers);
    // Colliders that meet the rectangle between the two corners and whose world z lies in the depth range.
    static int OverlapAreaNonAlloc(const math::types::Vector2& pointA, const math::types::Vector2& pointB,
                                   std::span<Collider2D*> results,
                                   int layerMask = Physics::kDefaultRaycastLayers,
                                   float minDepth = -std::numeric_limits<float>::infinity(),
                                   float maxDepth = std::numeric_limits<float>::infinity());

    static void Add(Collider2D* collider);
    static void Remove(Collider2D* collider);
};

}  // namespace qzr::engine
