/*
 * Turns and scales drag handles in the scene. HandleDirectionSetter derives a texture and a
 * rotation from the handle's direction. HandleResizer holds a handle at a set physical size on
 * screen: AdjustHandleSize measures the renderer's projected bounds, ResizeHandle scales by the
 * ratio of wanted to measured pixels, and the measuring repeats until the scale settles.
 */
#include "interaction/handles/DragHandles.h"

#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/types/Quaternion.h"

namespace qzr::interaction {

using math::types::Vector3;

HandleDirectionSetter::Orientation HandleDirectionSetter::OrientationOf(const Vector3& direction) {
    struct Axis {
        Vector3 Direction;
        std::int32_t Texture;
        Vector3 Euler;
    };
    static const Axis axes[] = {
        {Vector3(-1, 0, 0), 0, Vector3(0, 270, 180)}, {Vector3(1, 0, 0), 0, Vector3(0, 90, 180)},
        {Vector3(0, 1, 0), 2, Vector3(270, 0, 0)},    {Vector3(0, -1, 0), 2, Vector3(90, 0, 0)},
        {Vector3(0, 0, 1), 1, Vector3(0, 0, 180)},    {Vector3(0, 0, -1), 1, Vector3(0, 180, 180)},
    };
    for (const Axis& axis : axes) {
        // The limit is on the squared distance, so a direction may be off by about 0.00001. Length
        // counts as well: {2, 0, 0} matches no axis and falls through to texture 3 and a computed
        // rotation.
        if ((direction - axis.Direction).sqrMagnitude() < 1e-10F) {
            return Orientation{axis.Texture, axis.Euler, true};
        }
    }
    return Orientation{3, math::types::Quaternion::FromToRotation(Vector3(0, 0, 1), direction).eulerAngles(),
                       false};
}

void HandleDirectionSetter::Initialise(const Vector3& direction, engine::Renderer* handleRenderer) {
    engine::Renderer* renderer =
        handleRenderer != nullptr ? handleRenderer : GetComponent<engine::Renderer>();
    const Orientation orientation = OrientationOf(direction);
    std::shared_ptr<engine::Texture> image;
    if (orientation.Standard) {
        image = DirectionTextures[static_cast<std::size_t>(orientation.TextureIndex)];
    } else {
        if (ShowWarningForNotStandart) {
            core::Logger().LogWarning("Wrong direction given : " + direction.ToString());
        }
        image = DirectionTextures[3];
    }
    if (renderer != nullptr && image) {
        if (const auto material = renderer->material()) {
            material->setMainTexture(image);
        }
    }
    // The rotation is set even when no renderer, material or texture was found.
    transform().setRotation(math::types::Quaternion::Euler(orientation.EulerAngles));
}

HandleResizer::HandleResizer(const IMainCameraInterface* mainCamera) : _mainCamera(mainCamera) {
    HandleRenderer = GetComponent<engine::Renderer>();
    ScalingTransform = &transform();
}

float HandleResizer::HandleSizeInPixels() const {
    const float reported = engine::Screen::dpi();
    const float dpi = reported > 0.0F ? reported : 96.0F;
    const float millimetres =
        core::DeviceSpecificSettingsController::MobileDisplayMode() ? HandleSizeInMM * 1.2F : HandleSizeInMM;
    // 25.4 millimetres make an inch: 15 mm at 96 dpi gives about 56.7 pixels, and about 68 in
    // mobile mode, where the size grows to 18 mm.
    return dpi * millimetres / 25.4F;
}

engine::Camera* HandleResizer::SceneCamera() {
    // Only a camera that was found is kept; after a null result the next call asks again.
    if (_sceneCamera == nullptr) {
        if (_mainCamera != nullptr) {
            _sceneCamera = _mainCamera->CameraComponent();
        }
    }
    return _sceneCamera;
}

void HandleResizer::AdjustHandleSize() {
    // Projected size need not grow in step with scale, so one correction may miss. Each pass
    // measures afresh, stops once no axis changed by 0.0001 or more, and five passes bound the
    // work.
    for (int pass = 0; pass < 5; ++pass) {
        if (HandleRenderer == nullptr || ScalingTransform == nullptr) {
            return;
        }
        const Vector3 noted = ScalingTransform->localScale();
        engine::Camera* camera = SceneCamera();
        if (camera == nullptr) {
            return;
        }
        const math::types::Rect screen = WorldToScreenBounds(*camera, HandleRenderer->bounds());
        const float screenSize = std::sqrt(screen.width * screen.width + screen.height * screen.height);
        if (screenSize != HandleSizeInPixels()) {
            ResizeHandle(screenSize);
        }
        const Vector3 now = ScalingTransform->localScale();
        if (std::abs(now.x - noted.x) < 1e-4F && std::abs(now.y - noted.y) < 1e-4F &&
            std::abs(now.z - noted.z) < 1e-4F) {
            return;
        }
    }
}

void HandleResizer::ResizeHandle(float screenSize) {
    // A zero size would divide by zero below, and a non-finite one would spoil the scale.
    if (screenSize <= 0.0F || !std::isfinite(screenSize)) {
        return;
    }
    const Vector3 current = ScalingTransform->localScale();
    const Vector3 wanted = current * (HandleSizeInPixels() / screenSize);
    if (std::abs(wanted.x - current.x) < 1e-4F && std::abs(wanted.y - current.y) < 1e-4F &&
        std::abs(wanted.z - current.z) < 1e-4F) {
        return;
    }
    // The limits are tested on x alone, and a clamped handle gets the same scale on all axes: with
    // a MaxHandleScale of 40, {50, 25, 25} becomes {40, 40, 40}.
    if (wanted.x <= MinHandleScale) {
        ScalingTransform->setLocalScale(Vector3::one * MinHandleScale);
    } else if (wanted.x >= MaxHandleScale) {
        ScalingTransform->setLocalScale(Vector3::one * MaxHandleScale);
    } else {
        ScalingTransform->setLocalScale(wanted);
    }
}

}  // namespace qzr::interaction
