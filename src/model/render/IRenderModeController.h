#pragma once

#include "core/messages/Event.h"

namespace qzr::engine {
class Material;
}

namespace qzr::model::render {

// The render mode of the model (plain colours or the height map) as the materials of the combined meshes
// follow it. The render mode controller registers itself under this interface in the service locator.
class IRenderModeController {
public:
    virtual ~IRenderModeController() = default;
    // Sets the material's render-mode values for the current mode.
    virtual void UpdateMaterial(engine::Material& material) = 0;
    // Raised whenever the mode or its settings change.
    virtual core::Event<>& OnRenderModeUpdated() = 0;
};

}  // namespace qzr::model::render
