#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include "engine/Application.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace qzr::engine {

bool SceneRenderer::NeedsRender() const {
    const auto& cameras = Camera::allCameras();
    return std::any_of(cameras.begin(), cameras.end(), [](Camera* c) { return c->isActiveAndEnabled(); });
}

void SceneRenderer::Render() {
    if (GraphicsDevice::current()) {
        std::vector<Camera*> cameras;
        for (Camera* camera : Camera::allCameras()) {
            if (camera->isActiveAndEnabled()) {
                cameras.push_back(camera);
            }
        }
        std::stable_sort(cameras.begin(), cameras.end(),
                         [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
        for (Camera* camera : cameras) {
            camera->Render();
        }
        GraphicsDevice::current()->EndFrame();
    }
    Graphics::ClearQueuedDraws();
}

SceneRenderer& SceneRenderer::Install() {
    static SceneRenderer renderer;
    Application::setRenderer(&renderer);
    return renderer;
}

}  // namespace qzr::engine
