#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/device/GraphicsDevice.h"

namespace qzr::engine {

bool SceneRenderer::NeedsRender() const {
    const auto& cameras = Camera::allCameras();
    return std::any_of(cameras.begin(), cameras.end(), [](Camera* c) { return c->IsActiveAndEnabled(); });
}

void SceneRenderer::Render() {
    if (GraphicsDevice::Current()) {
        std::vector<Camera*> cameras;
        for (Camera* camera : Camera::allCameras()) {
            if (camera->IsActiveAndEnabled()) {
                cameras.push_back(camera);
            }
        }
        std::stable_sort(cameras.begin(), cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
        for (Camera* camera : cameras) {
            camera->Render();
        }
    }
    Graphics::ClearQueuedDraws();
}

SceneRenderer& SceneRenderer::Install() {
    static SceneRenderer renderer;
    Application::SetRenderer(&renderer);
    return renderer;
}

}  // namespace qzr::engine
