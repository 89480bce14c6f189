#include "app/StartCamera.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

namespace qzr::app {

StartCamera::StartCamera(engine::Camera* sceneCamera) : _sceneCamera(sceneCamera) {
    core::InstanceLocator::RegisterInstance<model::render::IMainCameraInterface>(this, true);
}

StartCamera::~StartCamera() {
    core::InstanceLocator::UnregisterInstance<model::render::IMainCameraInterface>(this);
}

math::types::Vector3 StartCamera::CameraPosition() const {
    return _sceneCamera->transform().position();
}

void StartCamera::SetupCamera(const math::types::Bounds& box) {
    const math::types::Vector3 c = box.center;
    const math::types::Vector3 m = box.max();
    const float d = std::min(math::types::Vector3::Distance(m, c), 1000.0F);
    const math::types::Vector3 position = d > 1e-5F ? m - (c - m).normalized() * d : m;
    core::Logger().Log(core::Format("Setting camera position to {0} and target position to {1}",
                                    position.ToString(), c.ToString()));
    engine::Transform& transform = _sceneCamera->transform();
    transform.setPosition(position);
    if (d > 1e-5F) {
        transform.LookAt(c);
    }
    const float reach = math::types::Vector3::Distance(position, c) + box.extents.magnitude();
    _sceneCamera->setNearClipPlane(std::max(0.05F, reach / 10000.0F));
    _sceneCamera->setFarClipPlane(std::max(reach * 2.0F, 10.0F));
    _moved = true;
}

}  // namespace qzr::app
