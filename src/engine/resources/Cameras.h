#pragma once

#include <string>

#include "math/types/Color32.h"

namespace qzr::engine {

class SceneObject;

// The camera resources of the scene's resource record (ResourceLocator::Instance().Cameras).
class Cameras {
public:
    // The shader property that carries a cursor sphere's colour.
    static constexpr const char* kMaterialColorProperty = "_MaterialColor";

    // Template path (engine::Templates) of the default sphere that cursor spheres are made from; its root
    // carries the MeshRenderer that draws it.
    std::string DefaultSphere;

    // Makes a sphere of the default template under `parentTransform`, named `sphereName`, drawn in `color`
    // (alpha honoured): its renderer shares the material storage's material for the colour and sets
    // "_MaterialColor" to the colour in its own property block. Fails with an invalid-operation error when
    // no material storage is registered or no default sphere template is set, before anything is made, and
    // when the template has no mesh renderer (the instance is then removed again).
    SceneObject* CreateCursorSphere(SceneObject* parentTransform, const math::types::Color32& color,
                                    std::string sphereName) const;
};

}  // namespace qzr::engine
