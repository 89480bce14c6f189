#include "app/StartScene.h"

#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/OptionalParallelActivator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionRig.h"

namespace qzr::app {

engine::Camera* CreateStartScene() {
    // Before any job runs: the worker pool takes its size from the device class on first use.
    core::DeviceSpecificSettingsController::ApplyDeviceClassToThreadPool();
    engine::SceneObject::Create("Setup")->AddComponent<engine::OptionalParallelActivator>();

    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    eye->setTag("MainCamera");
    eye->transform().setPosition({0.0F, 5.0F, -20.0F});
    eye->transform().LookAt({0.0F, 0.0F, 0.0F});
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(0.192F, 0.302F, 0.475F, 1.0F));
    camera->setFarClipPlane(10000.0F);

    // Mouse, wheel, touch and keys move the camera from here on (orbit about the point in front of it).
    interaction::AddInteraction(*camera);

    engine::SceneObject* sun = engine::SceneObject::Create("Sun");
    sun->transform().setEulerAngles({50.0F, -30.0F, 0.0F});
    auto* light = sun->AddComponent<engine::Light>();
    engine::RenderSettings::setSun(light);
    return camera;
}

}  // namespace qzr::app
