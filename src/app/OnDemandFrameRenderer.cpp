#include "app/OnDemandFrameRenderer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "model/render/RenderController.h"

namespace qzr::app {

namespace {

// A camera besides the main one that is switched on draws every frame by itself (a P&ID sheet's).
bool OwnCameraDraws() {
    const engine::Camera* main = engine::Camera::main();
    const auto& cameras = engine::Camera::allCameras();
    return std::any_of(cameras.begin(), cameras.end(),
                       [main](const engine::Camera* c) { return c != main && c->isActiveAndEnabled(); });
}

}  // namespace

bool OnDemandFrameRenderer::NeedsRender() const {
    using model::render::RenderController;
    // A picture drawn in parts goes on in the frames after its request.
    return RenderController::HasScenePictureToDraw() ||
           RenderController::CurrentRenderMode() == RenderController::RenderMode::SorviPid ||
           RenderController::CurrentRenderMode() == RenderController::RenderMode::Pdf ||
           RenderController::VrModeEnabled() || RenderController::RenderTarget() != nullptr ||
           OwnCameraDraws();
}

void OnDemandFrameRenderer::Render() {
    const bool own = OwnCameraDraws();
    _scene.Render();
    if (own && OnOwnPicture) {
        OnOwnPicture();
    }
}

}  // namespace qzr::app
