#pragma once

#include <memory>

#include "math/types/Color.h"

namespace qzr::engine {

class Material;

// The materials shared by the model's meshes, as the model layer's material storage offers them to the
// engine. Resolved through core::InstanceLocator under this interface.
class IMaterialStorage {
public:
    virtual ~IMaterialStorage() = default;

    // The shared opaque material when the colour's alpha is exactly 1, else the shared transparent one.
    // Callers give the colour to each renderer in a property block, never to the shared material.
    virtual std::shared_ptr<Material> GetMaterialByColor(const math::types::Color& color) const = 0;
};

}  // namespace qzr::engine
