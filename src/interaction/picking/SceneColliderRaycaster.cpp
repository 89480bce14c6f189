/*
 * Finds what a plain ray meets among the scene's colliders and turns it into pick hits.
 * MultiHitRaycast collects the surfaces, Hits adds priority and owner, sorts the list and drops
 * sketch items, and both Raycast overloads yield from that finished list. Nothing is kept between
 * calls, so the physics queries run again for each sequence that is walked.
 */
#include "interaction/picking/SceneColliderRaycaster.h"

#include <algorithm>
#include <limits>

#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"

namespace qzr::interaction {

// Asks physics for one hit at a time and restarts just behind it: a surface at distance 5 puts the
// next start at 5.01. The restart is computed from the ray's own origin, which needs a direction
// of length one.
std::vector<engine::RaycastHit> SceneColliderRaycaster::MultiHitRaycast(const math::types::Ray& ray) {
    std::vector<engine::RaycastHit> hits;
    math::types::Vector3 start = ray.origin();
    while (true) {
        const auto hit = engine::Physics::Raycast(math::types::Ray(start, ray.direction()),
                                                  std::numeric_limits<float>::infinity(), 1);
        if (!hit) {
            break;
        }
        engine::RaycastHit found = *hit;
        // Physics measured from the moved start, so the distance is taken anew from the ray's
        // origin.
        found.distance = (found.point - ray.origin()).magnitude();
        hits.push_back(found);
        const math::types::Vector3 next = ray.origin() + ray.direction() * (found.distance + 0.01F);
        // Far out, the 0.01 can vanish in float rounding and leave the start where it was, which
        // would repeat the same cast. The cap is tested after the push, so a list ends at 10001
        // hits at most.
        if (next == start || hits.size() > 10000) {
            break;
        }
        start = next;
    }
    return hits;
}

ObjectInfo SceneColliderRaycaster::GetObjectInfo(const engine::RaycastHit& hit) {
    engine::SceneObject* object = hit.sceneObject();
    if (object != nullptr) {
        if (auto* sketch = object->GetComponentInParent<ISketchElement>()) {
            return ObjectInfo(sketch);
        }
    }
    return ObjectInfo(object);
}

std::vector<RayHitInfo> SceneColliderRaycaster::Hits(const math::types::Ray& ray) {
    std::vector<RayHitInfo> hits;
    for (const engine::RaycastHit& hit : MultiHitRaycast(ray)) {
        // An object without a declared priority, on itself or a parent, ranks at 0.
        std::uint32_t priority = 0;
        if (engine::SceneObject* object = hit.sceneObject()) {
            if (const auto* declared = object->GetComponentInParent<ISelectionPriority>()) {
                priority = declared->SelectionPriority();
            }
        }
        hits.emplace_back(hit.distance, ray.origin() + ray.direction() * hit.distance, hit.normal,
                          RayHitType::Surface, nullptr, GetObjectInfo(hit), priority, std::nullopt);
    }
    // The sort is stable, so hits the comparer holds equal stay nearest first.
    std::stable_sort(hits.begin(), hits.end(), SelectionPriorityComparer());
    std::erase_if(
        hits, [](const RayHitInfo& hit) { return hit.ObjectInfo.ObjectType == ObjectType::SketchObject; });
    return hits;
}

base::Generator<RayHitInfo> SceneColliderRaycaster::Raycast(math::types::Ray ray) {
    for (RayHitInfo& hit : Hits(ray)) {
        co_yield hit;
    }
}

base::Generator<RayHitInfo> SceneColliderRaycaster::Raycast(math::types::Ray ray, ObjectInfo objectInfo) {
    for (RayHitInfo& hit : Hits(ray)) {
        if (hit.ObjectInfo == objectInfo) {
            co_yield hit;
        }
    }
}

// An empty sequence; the bare co_return is what makes this function a coroutine.
base::Generator<RayHitInfo> SceneColliderRaycaster::Spherecast(math::types::Ray, RadiusFunction) {
    co_return;
}

base::Generator<RayHitInfo> SceneColliderRaycaster::Spherecast(math::types::Ray, RadiusFunction, ObjectInfo) {
    co_return;
}

}  // namespace qzr::interaction
