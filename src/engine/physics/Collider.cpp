#include "engine/physics/Collider.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics.h"

namespace qzr::engine {

SceneObject* RaycastHit::sceneObject() const {
    return collider != nullptr ? &collider->sceneObject() : nullptr;
}

SceneObject* RaycastHit2D::sceneObject() const {
    return collider != nullptr ? &collider->sceneObject() : nullptr;
}

void Collider::OnEnable() {
    Physics::Add(this);
}
void Collider::OnDisable() {
    Physics::Remove(this);
}

}  // namespace qzr::engine
