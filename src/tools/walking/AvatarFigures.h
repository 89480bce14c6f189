#pragma once

// The built-in figures and vehicles as templates under their resource keys: a coloured block of the
// figure's size with a box collider, the avatar component with its step, body and camera numbers, a
// movement anchor at eye height and the clips "idle" and "walk".

#include <functional>

#include "math/types/Color32.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class IMaterialStorage;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::tools {

// The program's materials by colour, none while there are none (the model's built-in ones serve then).
using AvatarMaterials = std::function<const engine::IMaterialStorage*()>;

// A block of `size` standing on its parent's origin, in one colour of `materials` (the figures' bodies,
// the handles).
engine::SceneObject* CreateAvatarBlock(const char* name, engine::SceneObject* parent,
                                       const math::types::Vector3& size, const math::types::Color32& colour,
                                       const engine::IMaterialStorage* materials);

// The templates are kept once registered; their blocks take their colours from `materials`.
void RegisterAvatarFigures(AvatarMaterials materials);
void UnregisterAvatarFigures();

}  // namespace qzr::tools
