/*
 * Holds the 2D colliders that are switched on in one process-wide list and runs each query as a
 * linear pass over it. InMask drops those on other layers or in other scenes, and the collider's
 * own geometry decides the rest. OverlapPoint and Raycast take the front of the sorted list their
 * All versions return, whereas the NonAlloc queries fill the caller's buffer in list order without
 * sorting. The pointers are not owned, so a collider must leave the list before it is destroyed.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

using math::types::Vector2;

namespace {

std::vector<Collider2D*>& Colliders() {
    // A function-local static exists from the first call on, whatever the order of static
    // initialisation elsewhere.
    static std::vector<Collider2D*> colliders;
    return colliders;
}

// Queries see the current scene only, so a scene made for a while (as tests do) is not disturbed by the
// colliders of another.
bool InMask(const Collider2D& c, int layerMask) {
    // Shifting an unsigned value brings the layer's bit down to bit 0: the default mask has bit 2
    // clear, so layer 2 yields 0 and is skipped.
    return ((static_cast<unsigned>(layerMask) >> c.sceneObject().layer()) & 1U) != 0 &&
           &c.sceneObject().ownerScene() == &Scene::current();
}

}  // namespace

void Physics2D::Add(Collider2D* collider) {
    auto& all = Colliders();
    // Keeps each collider listed once and in its first position, which is the order that breaks
    // ties in the sorted queries.
    if (std::find(all.begin(), all.end(), collider) == all.end()) {
        all.push_back(collider);
    }
}

void Physics2D::Remove(Collider2D* collider) {
    std::erase(Colliders(), collider);
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(const Vector2& point, int layerMask) {
    std::vector<Collider2D*> found;
    for (Collider2D* c : Colliders()) {
        if (InMask(*c, layerMask) && c->OverlapPoint(point)) {
            found.push_back(c);
        }
    }
    // Depth is the z of the object's transform, so -1 comes before 0. Stability is what keeps
    // equal depths in list order.
    std::stable_sort(found.begin(), found.end(), [](const Collider2D* a, const Collider2D* b) {
        return a->transform().position().z < b->transform().position().z;
    });
    return found;
}

int Physics2D::OverlapCircleNonAlloc(const Vector2& point, float radius, std::span<Collider2D*> results,
                                     int layerMask) {
    std::size_t count = 0;
    for (Collider2D* c : Colliders()) {
        // Checked before the write, so a full buffer ends the search and an empty span returns 0.
        // What fits is the first matches in the list, not the nearest ones.
        if (count == results.size()) {
            break;
        }
        // The order matters for cost: the mask, then the box test, and only then the exact
        // distance. The box test may let through a collider that is too far, so DistanceTo still
        // has to decide.
        if (InMask(*c, layerMask) && c->MayBeWithin(point, radius) && c->DistanceTo(point) <= radius) {
            results[count++] = c;
        }
    }
    return static_cast<int>(count);
}

int Physics2D::OverlapAreaNonAlloc(const Vector2& pointA, const Vector2& pointB,
                                   std::span<Collider2D*> results, int layerMask, float minDepth,
                                   float maxDepth) {
    std::size_t count = 0;
    for (Collider2D* c : Colliders()) {
        if (count == results.size()) {
            break;
        }
        const float z = c->transform().position().z;
        // Both depth limits are inclusive, and the default infinite limits admit every finite z.
        if (InMask(*c, layerMask) && z >= minDepth && z <= maxDepth && c->OverlapArea(pointA, pointB)) {
            results[count++] = c;
        }
    }
    return static_cast<int>(count);
}

Collider2D* Physics2D::OverlapPoint(const Vector2& point, int layerMask) {
    const std::vector<Collider2D*> found = OverlapPointAll(point, layerMask);
    return found.empty() ? nullptr : found.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance, int layerMask) {
    std::vector<RaycastHit2D> hits;
    for (Collider2D* c : Colliders()) {
        if (InMask(*c, layerMask)) {
            // A hit converts to false when the ray missed, so only real hits are collected.
            if (RaycastHit2D hit = c->Raycast(origin, direction, distance)) {
                hits.push_back(hit);
            }
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance,
                                int layerMask) {
    // All hits are gathered and sorted first; at equal distances the collider listed earlier wins.
    const std::vector<RaycastHit2D> hits = RaycastAll(origin, direction, distance, layerMask);
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

}  // namespace qzr::engine
