#pragma once

// The camera rig of the 3D view; the rig that adds it (AddInteraction) hands it to every user. It sits on the
// scene object of the 3D camera, whose parent is the camera container that the movement controllers move and
// turn; the target object marks the point the orbit turns about. Each frame it hands the frame's gesture to
// the current movement controller (unless the camera is halted), then notes whether the pose changed, raising
// OnCameraChanged and keeping the idle flag that rendering and streaming read.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/LoadedModelServices.h"

namespace qzr::core {
class GuiStateHandler;
struct GuiStateChangedEventArgs;
}  // namespace qzr::core

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {

class MainCameraController final : public engine::Component, public IMainCameraInterface {
public:
    static constexpr float _compareMoveThreshold = 0.01F;
    static constexpr float _compareRotateThreshold = 0.1F;
    // Seconds without movement after which the camera is idle.
    static constexpr float IdleDelay = 0.3F;

    // `targetObject` marks the camera target; it must outlive the component. `model` is what of the open
    // model the camera and its movement controllers read.
    MainCameraController(engine::SceneObject* targetObject, LoadedModelServices model);
    ~MainCameraController() override;

    static const std::string& CurrentCameraModeName();
    static const std::string& PreviousCameraModeName();

    static bool AreCameraTransformsEqual(const Vector3& locationA, const Quaternion& orientationA,
                                         const Vector3& locationB, const Quaternion& orientationB);

    const std::vector<CameraController*>& CameraMovementControllers() const {
        return _cameraMovementControllers;
    }

    bool CameraIsIdle() const override { return _cameraIsIdle; }
    // Takes the camera's present place as the one it rests at: a view the program placed, not one the user
    // moves to, needs no time to come to rest.
    void RestAtPresentPlace();
    bool CameraMoved() const override { return _cameraMoved; }
    float TimeStampLastMovement() const override { return _timeStampLastMovement; }
    engine::Transform& CameraContainer() const override;
    CameraController* CurrentCameraController() const override { return _currentCameraController; }
    bool IsWalkMode() const override;
    bool IsCameraUpright() const override;
    Vector3 Target() const override;
    void SetTarget(const Vector3& value) override;
    Vector3 Position() const override;
    void SetPosition(const Vector3& value) override;
    Vector3 Forward() const override;
    Vector3 Up() const override;
    Vector3 Right() const override;
    Quaternion Rotation() const override;
    void SetRotation(const Quaternion& value) override;
    float NearClipPlane() const override;
    void SetNearClipPlane(float value) override;
    float FarClipPlane() const override;
    void SetFarClipPlane(float value) override;
    float AspectRatio() const override;
    float VerticalFov() const override;
    void SetVerticalFov(float degrees) override;
    float HorizontalFov() const override;
    engine::Camera* CameraComponent() const override { return _cameraComponent; }
    engine::Camera* ScreenUiCamera() const override { return _screenUiCamera; }
    engine::Camera* SceneUiCamera() const override { return _sceneUiCamera; }
    engine::Camera* VrUiCamera() const override { return _vrUiCamera; }
    engine::Camera* SorviPidCamera() const override { return _sorviPidCamera; }
    bool AllowCameraMovement() const override { return _allowCameraMovement; }
    void SetAllowCameraMovement(bool value) override { _allowCameraMovement = value; }
    float CameraNotMovedSince() const override { return _cameraNotMovedSince; }
    void SetCameraNotMovedSince(float value) override { _cameraNotMovedSince = value; }
    Vector3 CalculateCurrentViewTarget() override;
    void ChangeCamera(const std::string& type) override;
    math::types::Vector2 GetScreenPosition(const Vector3& worldPosition) const override;
    std::array<math::types::ScenePlane, 6> GetCameraFrustumPlanes() const override;
    bool IsVisibleByCamera(const math::types::Bounds& box,
                           const std::array<math::types::ScenePlane, 6>& planes) const override;
    // The home view of every movement controller: d further out than the box's maximum corner on the
    // line from its centre (d its half diagonal, at most 1000), looking at the centre; then the view
    // goes there.
    void SetupCamera(const math::types::Bounds& box) override;
    // The home position of a model's box: d = min(distance from the centre to the maximum corner, 1000)
    // beyond the corner, on the line from the centre through it; a line flatter than
    // `MinimumHomeElevation` degrees is raised to it (same distance, same compass direction), so that a
    // wide, flat site is seen from above at an angle rather than edge-on. A box of no size gives its corner.
    static Vector3 HomePosition(const math::types::Bounds& box);
    static constexpr float MinimumHomeElevation = 30.0F;
    void SetInitialTargetForAllControllers(const math::types::Bounds& box);
    void ResetView() override;
    core::Event<>& OnCameraChanged() override { return _onCameraChanged; }
    std::unique_ptr<LockCounter::HaltHandle> HaltCameraMovement() override;
    bool CameraLocked() const override { return _cameraLock->IsLocked(); }
    float OrthographicSize() const override;
    void SetOrthographicSize(float value) override;

    // The home view that SetupCamera set.
    const Vector3& InitialPosition() const { return _initialPosition; }
    const Vector3& InitialTarget() const { return _initialTarget; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    template <class T>
    void BindControllerToCamera();
    void OnGuiStateChanged(core::GuiStateHandler& handler, const core::GuiStateChangedEventArgs& args);

    core::Event<> _onCameraChanged;
    bool _cameraIsIdle = true;
    bool _cameraMoved = false;
    float _timeStampLastMovement = 0.0F;
    engine::SceneObject* _targetObject;
    engine::Transform* _cameraContainer = nullptr;
    float _cameraNotMovedSince = 0.0F;
    std::vector<CameraController*> _cameraMovementControllers;
    CameraController* _currentCameraController = nullptr;
    engine::Camera* _cameraComponent = nullptr;
    engine::Camera* _screenUiCamera = nullptr;
    engine::Camera* _sceneUiCamera = nullptr;
    engine::Camera* _vrUiCamera = nullptr;
    engine::Camera* _sorviPidCamera = nullptr;
    Vector3 _lastPosition;
    Quaternion _lastRotation = Quaternion::identity;
    Vector3 _initialPosition;
    Vector3 _initialTarget;
    bool _allowCameraMovement = true;
    std::shared_ptr<LockCounter> _cameraLock = LockCounter::Create();
    std::unique_ptr<LockCounter::HaltHandle> _inactiveTabLock;
    std::optional<std::uint64_t> _guiStateToken;
    // The near clip plane is put back to its least value one frame after a lower one was asked for.
    bool _resetNearClipPlane = false;
    LoadedModelServices _model;
};

}  // namespace qzr::interaction
