#pragma once

// Draws a wire box round each selected model element over the rendered 3D view, in the selection's
// highlight colour, after the main camera has rendered.

#include <memory>
#include <unordered_map>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::engine {
class Camera;
class Material;
class Mesh;
}  // namespace qzr::engine

namespace qzr::interaction {

class SelectionBoundingBoxDrawer final : public engine::Component {
public:
    SelectionBoundingBoxDrawer();
    ~SelectionBoundingBoxDrawer() override;

    std::unordered_map<model::elements::ElementIdentifier, math::types::Bounds> BoundsToRender;

    bool Active() const { return _active; }
    // Asks for a responsive screen update.
    void SetActive(bool value);
    math::types::Color LineColor() const;

    // The unit box from -1 to 1 as twelve lines.
    static std::shared_ptr<engine::Mesh> BoxMesh();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Draw(engine::Camera& camera);

    bool _active = false;
    core::Event<engine::Camera&>::Token _postRenderToken = 0;
};

}  // namespace qzr::interaction
