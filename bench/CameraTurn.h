#pragma once

// The camera turning about its target, as the frame-time benchmarks turn it between their pictures.

#include "interaction/camera/IMainCameraInterface.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "model/render/RenderController.h"

namespace qzr::bench {

// Turns the camera about its target to `angle` degrees (looking 30 degrees down) at the same distance, and
// asks for a new picture in the next frame.
inline void TurnAboutTarget(interaction::IMainCameraInterface& camera, float angle) {
    const math::types::Vector3 target = camera.Target();
    const float distance = math::types::Vector3::Distance(camera.Position(), target);
    camera.SetRotation(math::types::Quaternion::Euler(30.0F, angle, 0.0F));
    camera.SetPosition(target - camera.Forward() * distance);
    camera.SetTarget(target);
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
}

}  // namespace qzr::bench
