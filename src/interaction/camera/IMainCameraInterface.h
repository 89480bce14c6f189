#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/messages/Event.h"
#include "interaction/camera/LockCounter.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/render/IViewCamera.h"

namespace qzr::engine {
class Camera;
class Transform;
}  // namespace qzr::engine

namespace qzr::interaction {

class CameraController;

// The main camera service: every part reads and moves the camera of the 3D view through it. What
// rendering needs of the camera (the cameras, idle and moved flags, the position) it shares with the
// view's narrower interface, under the same names.
class IMainCameraInterface : public model::render::IViewCamera {
public:
    using Vector3 = math::types::Vector3;
    using Quaternion = math::types::Quaternion;

    ~IMainCameraInterface() override = default;

    // Real time of the last movement, seconds since start-up.
    virtual float TimeStampLastMovement() const = 0;
    virtual engine::Transform& CameraContainer() const = 0;
    virtual CameraController* CurrentCameraController() const = 0;
    // The GUI state FlightMode is "walk".
    virtual bool IsWalkMode() const = 0;
    // The camera's up axis is at most 90 degrees from world up.
    virtual bool IsCameraUpright() const = 0;
    virtual Vector3 Target() const = 0;
    virtual void SetTarget(const Vector3& value) = 0;
    // Through the current controller's UpdatePosition.
    virtual void SetPosition(const Vector3& value) = 0;
    virtual Vector3 Forward() const = 0;
    virtual Vector3 Up() const = 0;
    virtual Vector3 Right() const = 0;
    virtual Quaternion Rotation() const = 0;
    // Through the current controller's UpdateRotation.
    virtual void SetRotation(const Quaternion& value) = 0;
    virtual float NearClipPlane() const = 0;
    virtual void SetNearClipPlane(float value) = 0;
    virtual float FarClipPlane() const = 0;
    virtual void SetFarClipPlane(float value) = 0;
    virtual float AspectRatio() const = 0;
    // Degrees.
    virtual float VerticalFov() const = 0;
    virtual void SetVerticalFov(float degrees) = 0;
    virtual float HorizontalFov() const = 0;
    // Every main camera answers for the further cameras of its rig (null for one the rig lacks).
    engine::Camera* ScreenUiCamera() const override = 0;
    engine::Camera* SceneUiCamera() const override = 0;
    engine::Camera* VrUiCamera() const override = 0;
    engine::Camera* SorviPidCamera() const override = 0;
    virtual bool AllowCameraMovement() const = 0;
    virtual void SetAllowCameraMovement(bool value) = 0;
    virtual float CameraNotMovedSince() const = 0;
    virtual void SetCameraNotMovedSince(float value) = 0;
    // The nearest hit straight ahead, or two units ahead without one.
    virtual Vector3 CalculateCurrentViewTarget() = 0;
    virtual void ChangeCamera(const std::string& type) = 0;
    // Pixels from the top left corner.
    virtual math::types::Vector2 GetScreenPosition(const Vector3& worldPosition) const = 0;
    virtual std::array<math::types::ScenePlane, 6> GetCameraFrustumPlanes() const = 0;
    virtual bool IsVisibleByCamera(const math::types::Bounds& box,
                                   const std::array<math::types::ScenePlane, 6>& planes) const = 0;
    // The home view from the model's bounds.
    virtual void SetupCamera(const math::types::Bounds& box) = 0;
    virtual void ResetView() = 0;
    virtual core::Event<>& OnCameraChanged() = 0;
    // The camera controllers get no gestures until every hold is released.
    virtual std::unique_ptr<LockCounter::HaltHandle> HaltCameraMovement() = 0;
    virtual bool CameraLocked() const = 0;
    virtual float OrthographicSize() const = 0;
    virtual void SetOrthographicSize(float value) = 0;
};

}  // namespace qzr::interaction
