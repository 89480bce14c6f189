#pragma once

#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

class Collider;
class Collider2D;
class SceneObject;

struct RaycastHit {
    math::types::Vector3 point;
    // Unit length, facing the ray.
    math::types::Vector3 normal;
    // From the ray's origin to the point.
    float distance = 0.0F;
    Collider* collider = nullptr;

    SceneObject* sceneObject() const;
};

// Reads false when nothing was hit.
struct RaycastHit2D {
    math::types::Vector2 point;
    math::types::Vector2 normal;
    float distance = 0.0F;
    Collider2D* collider = nullptr;

    SceneObject* sceneObject() const;
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace qzr::engine
