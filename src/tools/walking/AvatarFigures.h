#pragma once

// The built-in figures and vehicles as templates under their resource keys: a coloured block of the
// figure's size with a box collider, the avatar component with its step, body and camera numbers, a
// movement anchor at eye height and the clips "idle" and "walk".

#include "math/types/Color32.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::tools {

// A block of `size` standing on its parent's origin, in one colour (the figures' bodies, the handles).
engine::SceneObject* CreateAvatarBlock(const char* name, engine::SceneObject* parent,
                                       const math::types::Vector3& size, const math::types::Color32& colour);

void RegisterAvatarFigures();
void UnregisterAvatarFigures();

}  // namespace qzr::tools
