#pragma once

// The parts of the cursor object of the sketch workspace: the colouriser of its image and the scaler that
// keeps the image at one apparent size at every distance from the camera (five times larger for touch
// input). Both are components of the cursor object, whose first child is the cursor's frame and whose
// second child its image.

#include <functional>

#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::engine {
class Camera;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::sketches::items {
class RenderInformation;
}

namespace qzr::sketches::edit {

class SketchCursorColorizer final : public engine::Component {
public:
    // The drawn image of the cursor object.
    items::RenderInformation* cursorImage = nullptr;

    void ChangeCursorColor(const math::types::Color& color);
};

class SketchCursorScaler final : public engine::Component {
public:
    // The scale of the image per unit of distance from the camera.
    static constexpr float kScalePerDistance = 0.05F;
    static constexpr float kTouchScalePerDistance = 0.25F;

    // The cursor object's first and second child; taken on first use when not set.
    engine::SceneObject* CursorRect = nullptr;
    engine::SceneObject* ImageRect = nullptr;
    // The main camera, asked on every rescale; none leaves the scale as it is.
    std::function<const engine::Camera*()> SceneCamera;

    // Scales the image for the camera's current distance.
    void Rescale();

protected:
    void LateUpdate() override;

private:
    const engine::Camera* _sceneCamera = nullptr;
};

}  // namespace qzr::sketches::edit
