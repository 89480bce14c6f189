/*
 * Turns mouse movement and wheel notches into signed amounts, which Zoom applies as a change of
 * view size in orthographic mode and otherwise as a step along the ray through the pointer. Such a
 * step moves position and target together, so the next zoom measures from the new target.
 * Initialise has to run first: until then the far limit is 0 and zooming out would put a
 * perspective camera on its target.
 */
#include "interaction/camera/CameraZoomer.h"

#include <algorithm>
#include <cmath>

#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"

namespace qzr::interaction {

using math::types::Vector3;

ZoomConfig ZoomConfig::Create() {
    ZoomConfig config;
#if defined(__ANDROID__) || (defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
    config.MinZoomSpeed = 0.5F;
#endif
    return config;
}

void CameraZoomer::Initialise() {
    _config = ZoomConfig::Create();
    _maxZoomDistance = 0.9F * _camera.FarClipPlane();
}

void CameraZoomer::ZoomByMouse(float mouseDelta, const math::types::Vector2& screenPosition,
                               bool slowMotion) {
    Zoom(_config.MouseZoomSpeed * mouseDelta, screenPosition, slowMotion);
}

void CameraZoomer::ZoomByScrollWheel(float wheelDelta, const math::types::Vector2& screenPosition,
                                     bool slowMotion) {
    // The notches that arrived within one frame are zoomed one by one, each with its own step and clamp,
    // so a fast turn of the wheel moves as far at five frames a second as at sixty. A platform that
    // reports a flood of notches at once is held to a sensible number of steps per frame.
    constexpr int kMostNotchesPerFrame = 100;
    // A turn of -3.5 becomes three zooms of -0.25 and one of -0.125.
    const float sign = wheelDelta < 0.0F ? -1.0F : 1.0F;
    float left = std::min(std::abs(wheelDelta), static_cast<float>(kMostNotchesPerFrame));
    while (left >= 1.0F) {
        Zoom(_config.WheelZoomSpeed * sign, screenPosition, slowMotion);
        left -= 1.0F;
    }
    if (left > 0.0F) {
        Zoom(_config.WheelZoomSpeed * sign * left, screenPosition, slowMotion);
    }
}

Vector3 CameraZoomer::Target() const {
    return _camera.Target();
}

void CameraZoomer::SetTarget(const Vector3& value) {
    _camera.SetTarget(value);
}

float CameraZoomer::DistanceToTarget() const {
    return Vector3::Distance(_camera.Position(), _camera.Target());
}

void CameraZoomer::Zoom(float zoom, const math::types::Vector2& screenPosition, bool slowMotion) {
    IMainCameraInterface* camera = &_camera;
    // Zero has to leave here: further down it would count as zooming out and still get the least
    // step.
    if (zoom == 0.0F || !camera->AllowCameraMovement()) {
        return;
    }
    if (const core::GuiStateHandler* state = _guiState ? _guiState() : nullptr;
        state != nullptr && state->GetValue<std::string>(core::ConfigKey::CameraMode) == "orthographic") {
        camera->SetOrthographicSize(camera->OrthographicSize() - 2.0F * zoom);
        RequestResponsiveScreenUpdate();
        return;
    }
    const float d = DistanceToTarget();
    // Tests with the largest step, not the actual one: with a limit of 900, zooming out from
    // beyond 880 lands 900 behind the target.
    if (zoom < 0.0F && d + _config.MaxZoomSpeed > _maxZoomDistance) {
        camera->SetPosition(camera->Target() - camera->Forward() * _maxZoomDistance);
        return;
    }
    const float s = zoom > 0.0F ? 1.0F : -1.0F;
    float base = std::max(std::abs(zoom) * d, _config.MinSpeedApproachingPivot);
    const math::types::Ray ray =
        camera->CameraComponent()->ScreenPointToRay({screenPosition.x, screenPosition.y, 0});
    if (IViewRaycaster* raycaster = _raycaster ? _raycaster() : nullptr) {
        if (const std::optional<ViewHit> hit = raycaster->Raycast(ray)) {
            base = std::abs(zoom) * hit->distance;
        }
    }
    // With the desktop values, a wheel notch (0.25) and a hit 40 away give 10, and 10 * 19.8 /
    // 74.5 makes a step of about 2.66. A hit 1 away scales to only 0.13, which is raised to 0.2.
    base = std::clamp(base, _config.MinZoomSpeedDistance, _config.MaxZoomSpeedDistance);
    float step = s * std::clamp(base * (_config.MaxZoomSpeed - _config.MinZoomSpeed) /
                                    (_config.MaxZoomSpeedDistance - _config.MinZoomSpeedDistance),
                                _config.MinZoomSpeed, _config.MaxZoomSpeed);
    // Applied after the clamp, so a slow step can go below the least speed: 0.2 becomes 0.03.
    if (slowMotion) {
        step *= 0.15F;
    }
    const Vector3 position = camera->Position() + ray.direction() * step;
    camera->SetPosition(position);
    // The target moves onto the pointer's ray and stays at least 0.5 ahead: from a distance of 2,
    // a step of 1.8 leaves 0.2, so 0.5 is used.
    const float rest = d - step;
    camera->SetTarget(position +
                      ray.direction() * (rest < _config.MinPivotDistance ? _config.MinPivotDistance : rest));
}

}  // namespace qzr::interaction
