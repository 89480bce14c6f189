/*
 * Keeps one process-wide list of the 3D colliders that are switched on, and answers each query by
 * walking all of it. Every candidate passes InMask first; ray queries then ask the collider for
 * its exact hit, while the sphere cast looks only at its box. The list holds plain pointers, so a
 * collider has to be removed before it dies, and the list must not change while a query is walking
 * it.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

namespace {

std::vector<Collider*>& Colliders() {
    // Built on first use, so the order in which static objects are initialised does not matter.
    static std::vector<Collider*> colliders;
    return colliders;
}

// Queries see the current scene only, so a scene made for a while (as tests do) is not disturbed by the
// colliders of another.
bool InMask(const Collider& c, int layerMask) {
    // The cast makes this a logical shift even for negative masks such as kAllLayers. With mask 1
    // << 5, layer 5 leaves 1 and passes; layer 2 leaves 8, whose lowest bit is 0.
    return ((static_cast<unsigned>(layerMask) >> c.sceneObject().layer()) & 1U) != 0 &&
           &c.sceneObject().ownerScene() == &Scene::current();
}

}  // namespace

void Physics::Add(Collider* collider) {
    auto& all = Colliders();
    // Adding twice must not list a collider twice, or RaycastAll would report it twice.
    if (std::find(all.begin(), all.end(), collider) == all.end()) {
        all.push_back(collider);
    }
}

void Physics::Remove(Collider* collider) {
    std::erase(Colliders(), collider);
}

std::vector<RaycastHit> Physics::RaycastAll(const math::types::Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    // Written as a negation so that NaN is turned away along with negative distances.
    if (!(maxDistance >= 0.0F)) {
        return hits;
    }
    for (const Collider* c : Colliders()) {
        if (InMask(*c, layerMask)) {
            if (std::optional<RaycastHit> hit = c->Raycast(ray, maxDistance)) {
                hits.push_back(*hit);
            }
        }
    }
    // Stable, so hits at equal distances stay in list order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<RaycastHit> Physics::SphereCastAll(const math::types::Ray& ray, float radius, float maxDistance,
                                               int layerMask) {
    std::vector<RaycastHit> hits;
    if (!(maxDistance >= 0.0F)) {
        return hits;
    }
    for (Collider* c : Colliders()) {
        if (!InMask(*c, layerMask)) {
            continue;
        }
        math::types::Bounds box = c->bounds();
        // Half of the growth goes to each side, so every face moves out by the radius.
        box.Expand(2.0F * radius);
        float distance = 0.0F;
        const bool inside = box.Contains(ray.origin());
        if (inside || (box.IntersectRay(ray, distance) && distance <= maxDistance)) {
            RaycastHit hit;
            hit.distance = inside ? 0.0F : distance;
            hit.point = ray.GetPoint(hit.distance);
            // The hit faces back along the ray, whichever face of the box was entered.
            hit.normal = -ray.direction();
            hit.collider = c;
            hits.push_back(hit);
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<RaycastHit> Physics::Raycast(const math::types::Ray& ray, float maxDistance, int layerMask) {
    std::optional<RaycastHit> nearest;
    if (!(maxDistance >= 0.0F)) {
        return nearest;
    }
    for (const Collider* c : Colliders()) {
        if (InMask(*c, layerMask)) {
            std::optional<RaycastHit> hit = c->Raycast(ray, maxDistance);
            // The strict comparison leaves a tie with the collider listed first, matching the
            // front of RaycastAll without building a list.
            if (hit && (!nearest || hit->distance < nearest->distance)) {
                nearest = hit;
            }
        }
    }
    return nearest;
}

bool Physics::Raycast(const math::types::Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    std::optional<RaycastHit> found = Raycast(ray, maxDistance, layerMask);
    // A miss overwrites the caller's hit with an empty one, so no earlier result lingers.
    hit = found.value_or(RaycastHit{});
    return found.has_value();
}

}  // namespace qzr::engine
