#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/physics/RaycastHit.h"
#include "math/types/Ray.h"

namespace qzr::engine {

class Collider;

// Ray queries against the 3D colliders of the current scene. A layer mask holds one bit per layer (bit n for
// layer n).
class Physics {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kAllLayers = ~0;
    // Every layer but the one that opts out of raycasts.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

    static std::optional<RaycastHit> Raycast(const math::types::Ray& ray,
                                             float maxDistance = std::numeric_limits<float>::infinity(),
                                             int layerMask = kDefaultRaycastLayers);
    static bool Raycast(const math::types::Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kDefaultRaycastLayers);
    // Every collider the ray hits, nearest first.
    static std::vector<RaycastHit> RaycastAll(const math::types::Ray& ray,
                                              float maxDistance = std::numeric_limits<float>::infinity(),
                                              int layerMask = kDefaultRaycastLayers);

    // Every collider that a sphere of `radius` moved along the ray meets within maxDistance, nearest
    // first, judged by the collider's box; each hit is where the ray enters the box grown by the radius.
    static std::vector<RaycastHit> SphereCastAll(const math::types::Ray& ray, float radius,
                                                 float maxDistance = std::numeric_limits<float>::infinity(),
                                                 int layerMask = kDefaultRaycastLayers);

    // Called by colliders as they are switched on and off.
    static void Add(Collider* collider);
    static void Remove(Collider* collider);
};

}  // namespace qzr::engine
