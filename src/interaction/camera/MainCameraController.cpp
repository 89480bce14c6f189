/*
 * Moves the main camera, tracks whether it moves or rests, and switches between the camera
 * controllers. Awake finds the cameras, creates the controllers and subscribes to the GUI state,
 * so it has to run before the accessors are used. Update hands the gesture to the active
 * controller unless a hold is out, then compares the pose with the last recorded one to set the
 * moved and idle flags. Pose reads come from the camera component, while SetPosition and
 * SetRotation go through the active controller.
 */
#include "interaction/camera/MainCameraController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/FreeFlightCameraController.h"
#include "interaction/camera/OrbitCameraController.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/camera/VrCameraController.h"
#include "interaction/camera/WalkCameraController.h"
#include "interaction/input/GestureController.h"

namespace qzr::interaction {

using math::types::Bounds;
using math::types::Quaternion;
using math::types::ScenePlane;
using math::types::Vector3;

namespace {

// Kept outside the class because static getters read them; all instances share these two names.
std::string gCurrentCameraModeName;
std::string gPreviousCameraModeName;

// Null both when no object has the name and when the object has no camera, so callers check once.
engine::Camera* NamedCamera(const char* name) {
    engine::SceneObject* object = engine::SceneObject::Find(name);
    return object != nullptr ? object->GetComponent<engine::Camera>() : nullptr;
}

void ResetLocalPose(engine::Camera* camera) {
    if (camera != nullptr) {
        camera->transform().setLocalRotation(Quaternion::identity);
        camera->transform().setLocalPosition(Vector3::zero);
    }
}

}  // namespace

MainCameraController::MainCameraController(engine::SceneObject* targetObject, LoadedModelServices model)
    : _targetObject(targetObject), _model(std::move(model)) {}

MainCameraController::~MainCameraController() = default;

const std::string& MainCameraController::CurrentCameraModeName() {
    return gCurrentCameraModeName;
}
const std::string& MainCameraController::PreviousCameraModeName() {
    return gPreviousCameraModeName;
}

bool MainCameraController::AreCameraTransformsEqual(const Vector3& locationA, const Quaternion& orientationA,
                                                    const Vector3& locationB,
                                                    const Quaternion& orientationB) {
    // Both limits must hold and both are inclusive: a turn on the spot beyond the rotation limit
    // already counts as a difference.
    return Vector3::Distance(locationA, locationB) <= _compareMoveThreshold &&
           Quaternion::Angle(orientationA, orientationB) <= _compareRotateThreshold;
}

template <class T>
void MainCameraController::BindControllerToCamera() {
    T* controller = sceneObject().AddComponent<T>(*this, _model);
    // Stays disabled until Awake or ChangeCamera picks it, so that one controller is enabled at a
    // time.
    controller->setEnabled(false);
    _cameraMovementControllers.push_back(controller);
}

void MainCameraController::Awake() {
    _cameraComponent = GetComponent<engine::Camera>();
    // A camera without a parent acts as its own container, so CameraContainer has something to
    // return after Awake.
    _cameraContainer = transform().parent() != nullptr ? transform().parent() : &transform();
    _screenUiCamera = NamedCamera("ScreenUiCamera");
    _sceneUiCamera = NamedCamera("SceneUiCamera");
    _vrUiCamera = NamedCamera("VRUICamera");
    _sorviPidCamera = NamedCamera("SorviPidCamera");
    // Recording the starting pose keeps the first Update from taking the initial placement for a
    // movement.
    _lastPosition = Position();
    _lastRotation = Rotation();
    _cameraIsIdle = true;
    _cameraMoved = false;
    // The order matters: the first controller bound becomes the starting one below.
    BindControllerToCamera<OrbitCameraController>();
    BindControllerToCamera<FreeFlightCameraController>();
    BindControllerToCamera<WalkCameraController>();
    BindControllerToCamera<VrCameraController>();
    _currentCameraController = _cameraMovementControllers.front();
    _currentCameraController->setEnabled(true);
    gCurrentCameraModeName = gPreviousCameraModeName = _currentCameraController->Name();
    // The handler captures this, so the token is kept for OnDestroy to end the subscription.
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& handler, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(handler, args);
        },
        lifetimeToken());
}

void MainCameraController::OnDestroy() {
    // Empty when Awake has not run, and then there is nothing to unsubscribe.
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
}

void MainCameraController::OnGuiStateChanged(core::GuiStateHandler& handler,
                                             const core::GuiStateChangedEventArgs& args) {
    using core::ConfigKey;
    switch (args.Key) {
        case ConfigKey::Mode: {
            const auto mode = args.GetNewValue<core::ModeType>();
            const bool threeD = mode == core::ModeType::Default3DViewer || mode == core::ModeType::SketchMode;
            // The null checks keep at most one hold for this purpose. Going from one non-3D mode
            // to another takes no second hold, and going between the 3D viewer and sketch mode
            // changes nothing.
            if (!threeD && _inactiveTabLock == nullptr) {
                _inactiveTabLock = HaltCameraMovement();
            } else if (threeD && _inactiveTabLock != nullptr) {
                _inactiveTabLock->Release();
                _inactiveTabLock.reset();
            }
            return;
        }
        case ConfigKey::FlightMode:
            ChangeCamera(args.GetNewValue<std::string>());
            return;
        case ConfigKey::FarClipPlane:
            _cameraComponent->setFarClipPlane(args.GetNewValue<float>());
            RequestResponsiveScreenUpdate();
            return;
        case ConfigKey::NearClipPlane: {
            const float value = args.GetNewValue<float>();
            // A value that is too small, such as 0.05, never reaches the camera, which keeps its
            // present near plane. The flag makes the next Update write 0.1 to the GUI state,
            // outside this change handler.
            if (value < 0.1F) {
                _resetNearClipPlane = true;
                return;
            }
            _cameraComponent->setNearClipPlane(value);
            RequestResponsiveScreenUpdate();
            return;
        }
        case ConfigKey::CameraMode: {
            const auto mode = args.GetNewValue<std::string>();
            // Any other string leaves the projection as it is.
            if (mode == "perspective") {
                _cameraComponent->setOrthographic(false);
            } else if (mode == "orthographic") {
                _cameraComponent->setOrthographic(true);
            }
            RequestResponsiveScreenUpdate();
            return;
        }
        default:
            return;
    }
}

void MainCameraController::Update() {
    if (_resetNearClipPlane) {
        // Cleared before the state is set, so that a request raised by a handler during Set is
        // kept for the next frame.
        _resetNearClipPlane = false;
        if (core::GuiStateHandler* state = LoadedModelServices::Ask(_model.GuiState)) {
            state->Set(core::ConfigKey::NearClipPlane, 0.1F);
        }
    }
    // A hold stops just the gestures. A pose set by other code is still noticed by the comparison
    // below, which has to come after Move to catch this frame's movement.
    if (!_cameraLock->IsLocked() && _currentCameraController != nullptr) {
        _currentCameraController->Move(GestureController::GetGesture());
    }
    const auto time = static_cast<float>(core::Time::RealtimeSinceStartup());
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    // The recorded pose is replaced only when the difference exceeds a limit. A slow drift
    // therefore adds up over several frames until it counts as movement, instead of being missed
    // for good.
    if (AreCameraTransformsEqual(position, rotation, _lastPosition, _lastRotation)) {
        _cameraMoved = false;
    } else {
        // Pose, flags and time are updated before the event, so listeners that query the camera
        // already see the new state.
        _lastPosition = position;
        _lastRotation = rotation;
        _cameraIsIdle = false;
        _cameraMoved = true;
        _timeStampLastMovement = time;
        _onCameraChanged.Invoke();
        // The moving camera is drawn at the responsive rate, without multisampling until it rests.
        RequestResponsiveScreenUpdate();
    }
    // Zero in a frame with movement, since the time stamp was just set to the same time.
    _cameraNotMovedSince = time - _timeStampLastMovement;
    // The idle flag makes this happen once per rest; without it every resting frame would ask for
    // another screen update.
    if (_cameraNotMovedSince > IdleDelay && !_cameraIsIdle) {
        _cameraIsIdle = true;
        RequestResponsiveScreenUpdate();
    }
}

// Takes the present pose as the recorded one, so a placement made just before this call is not
// reported as a movement by the next Update.
void MainCameraController::RestAtPresentPlace() {
    _lastPosition = Position();
    _lastRotation = Rotation();
    _cameraIsIdle = true;
}

engine::Transform& MainCameraController::CameraContainer() const {
    return *_cameraContainer;
}

bool MainCameraController::IsWalkMode() const {
    const core::GuiStateHandler* state = LoadedModelServices::Ask(_model.GuiState);
    // Without a GUI state the answer is false.
    return state != nullptr && state->GetValue<std::string>(core::ConfigKey::FlightMode) == "walk";
}

bool MainCameraController::IsCameraUpright() const {
    return Vector3::Angle(Up(), Vector3::up) <= 90.0F;
}

MainCameraController::Vector3 MainCameraController::Target() const {
    return _targetObject->transform().position();
}
void MainCameraController::SetTarget(const Vector3& value) {
    _targetObject->transform().setPosition(value);
}
MainCameraController::Vector3 MainCameraController::Position() const {
    return _cameraComponent->transform().position();
}
void MainCameraController::SetPosition(const Vector3& value) {
    _currentCameraController->UpdatePosition(value);
}
MainCameraController::Vector3 MainCameraController::Forward() const {
    return _cameraComponent->transform().forward();
}
MainCameraController::Vector3 MainCameraController::Up() const {
    return _cameraComponent->transform().up();
}
MainCameraController::Vector3 MainCameraController::Right() const {
    return _cameraComponent->transform().right();
}
MainCameraController::Quaternion MainCameraController::Rotation() const {
    return _cameraComponent->transform().rotation();
}
void MainCameraController::SetRotation(const Quaternion& value) {
    _currentCameraController->UpdateRotation(value);
}
float MainCameraController::NearClipPlane() const {
    return _cameraComponent->nearClipPlane();
}
void MainCameraController::SetNearClipPlane(float value) {
    _cameraComponent->setNearClipPlane(value);
}
float MainCameraController::FarClipPlane() const {
    return _cameraComponent->farClipPlane();
}
void MainCameraController::SetFarClipPlane(float value) {
    _cameraComponent->setFarClipPlane(value);
}
float MainCameraController::AspectRatio() const {
    return _cameraComponent->aspect();
}
float MainCameraController::VerticalFov() const {
    return _cameraComponent->fieldOfView();
}
void MainCameraController::SetVerticalFov(float degrees) {
    _cameraComponent->setFieldOfView(degrees);
    // The VR UI camera, if the rig has one, gets the same angle so that its field of view stays
    // equal to the main camera's.
    if (_vrUiCamera != nullptr) {
        _vrUiCamera->setFieldOfView(degrees);
    }
}
float MainCameraController::HorizontalFov() const {
    constexpr float kRad = 3.14159265358979F / 180.0F;
    // The aspect ratio scales the tangent of the half angle, not the angle itself. With 60 degrees
    // vertical and 16:9, tan 30 is 0.577, times 1.778 gives 1.026, whose arctangent is about 45.7,
    // so the result is about 91.5 degrees and not 106.7.
    return 2.0F * std::atan(std::tan(VerticalFov() * kRad / 2.0F) * AspectRatio()) / kRad;
}
float MainCameraController::OrthographicSize() const {
    return _cameraComponent->orthographicSize();
}
void MainCameraController::SetOrthographicSize(float value) {
    _cameraComponent->setOrthographicSize(value);
}

MainCameraController::Vector3 MainCameraController::CalculateCurrentViewTarget() {
    const math::types::Ray ray(Position(), Forward());
    // A raycaster that is not available is treated like a ray that hits nothing.
    if (IViewRaycaster* raycaster = LoadedModelServices::Ask(_model.ViewRaycaster)) {
        if (const std::optional<ViewHit> hit = raycaster->Raycast(ray)) {
            return hit->location;
        }
    }
    return Position() + Forward() * 2.0F;
}

void MainCameraController::ChangeCamera(const std::string& type) {
    _currentCameraController->OnSwitchOut();
    const auto found = std::find_if(
        _cameraMovementControllers.begin(), _cameraMovementControllers.end(),
        [&](const CameraController* c) { return core::Utf8::EqualsIgnoreCase(c->Name(), type); });
    if (found == _cameraMovementControllers.end()) {
        core::Logger().LogError(core::Format("Can't find Camera-Type with Name '{0}'", type));
        return;
    }
    CameraController* next = *found;
    // Choosing the active mode again leaves the previous name alone, so it keeps naming the mode
    // that was in use before this one.
    if (!core::Utf8::EqualsIgnoreCase(_currentCameraController->Name(), next->Name())) {
        gPreviousCameraModeName = _currentCameraController->Name();
    }
    // Clears the cameras' offsets from their parents, so the next controller does not start with a
    // local turn or shift left by the last one. The main camera may be the same as the component;
    // resetting it twice does no harm.
    ResetLocalPose(engine::Camera::main());
    ResetLocalPose(_cameraComponent);
    ResetLocalPose(_screenUiCamera);
    ResetLocalPose(_sceneUiCamera);
    ResetLocalPose(_vrUiCamera);
    CameraController* previous = _currentCameraController;
    // Disabling comes before enabling, so a switch to the controller that is already active leaves
    // it enabled.
    previous->setEnabled(false);
    next->setEnabled(true);
    // Set before OnSwitchTo, because a nested ChangeCamera must find this controller as the one to
    // leave. Assigning these after that call would undo the nested switch.
    _currentCameraController = next;
    gCurrentCameraModeName = next->Name();
    // A controller that cannot take over (VR without a headset) switches back from inside OnSwitchTo.
    next->OnSwitchTo(previous);
}

math::types::Vector2 MainCameraController::GetScreenPosition(const Vector3& worldPosition) const {
    const Vector3 p = _cameraComponent->WorldToScreenPoint(worldPosition);
    // The camera counts y from the bottom, callers count from the top: with a height of 1080, a y
    // of 1000 becomes 80.
    return {p.x, static_cast<float>(_cameraComponent->pixelHeight()) - p.y};
}

std::array<ScenePlane, 6> MainCameraController::GetCameraFrustumPlanes() const {
    return _cameraComponent->CalculateFrustumPlanes();
}

bool MainCameraController::IsVisibleByCamera(const Bounds& box,
                                             const std::array<ScenePlane, 6>& planes) const {
    for (const ScenePlane& plane : planes) {
        const Vector3& n = plane.normal();
        // Picks the box corner that lies farthest along the plane's normal. If even that corner is
        // behind the plane, the whole box is, so one corner per plane is enough.
        const Vector3 positive{n.x >= 0 ? box.max().x : box.min().x, n.y >= 0 ? box.max().y : box.min().y,
                               n.z >= 0 ? box.max().z : box.min().z};
        // With normal (1, 0, 0), distance 5 and a largest x of -6 the sum is -1, so the box is
        // out. A sum of zero, a box touching the plane, still counts as visible.
        if (Vector3::Dot(n, positive) + plane.distance() < 0.0F) {
            return false;
        }
    }
    // No single plane excludes the box. One lying diagonally off a frustum edge can still get
    // here, so true means possibly visible.
    return true;
}

void MainCameraController::SetupCamera(const Bounds& box) {
    SetInitialTargetForAllControllers(box);
}

// Places the camera on the line from the centre through the largest corner, raised if that line is
// too flat. Its distance is the centre-to-corner reach plus the same again, the addition capped at
// 1000: a reach of 13 gives 26, a reach of 5000 gives 6000.
Vector3 MainCameraController::HomePosition(const Bounds& box) {
    const Vector3 c = box.center;
    const Vector3 m = box.max();
    const float reach = Vector3::Distance(m, c);
    const float d = std::min(reach, 1000.0F);
    // A box shrunk to a point gives no direction to normalise, so its corner is returned, and
    // ResetView copes with a position equal to the target.
    if (std::abs(d) <= 1e-5F) {
        return m;
    }
    Vector3 direction = (m - c).normalized();
    const float minimumSine = std::sin(MinimumHomeElevation * std::numbers::pi_v<float> / 180.0F);
    const Vector3 level{direction.x, 0.0F, direction.z};
    // The direction has length one, so its y is the sine of its elevation and can be compared
    // directly. A direction without a level part has no heading to keep and stays as it is.
    if (direction.y < minimumSine && level.sqrMagnitude() > 0.0F) {
        const float minimumCosine = std::sqrt(1.0F - minimumSine * minimumSine);
        // Cosine and sine keep the length at one while the heading is preserved: an elevation of
        // 30 degrees mixes 0.866 level with 0.5 up.
        direction = level.normalized() * minimumCosine + Vector3::up * minimumSine;
    }
    return c + direction * (reach + d);
}

void MainCameraController::SetInitialTargetForAllControllers(const Bounds& box) {
    const Vector3 c = box.center;
    const Vector3 position = HomePosition(box);
    core::Logger().Log(core::Format("Setting camera position to {0} and target position to {1}",
                                    position.ToString(), c.ToString()));
    // Stored before ResetView, which reads both, and kept so that later resets return to the same
    // view.
    _initialPosition = position;
    _initialTarget = c;
    ResetView();
}

void MainCameraController::ResetView() {
    _currentCameraController->UpdatePosition(_initialPosition);
    const Vector3 forward = _initialTarget - _initialPosition;
    // Equal position and target give no viewing direction; the container then keeps its rotation.
    if (forward.sqrMagnitude() > 0.0F) {
        _cameraContainer->setRotation(Quaternion::LookRotation(forward, Vector3::up));
    }
    SetTarget(_initialTarget);
}

std::unique_ptr<LockCounter::HaltHandle> MainCameraController::HaltCameraMovement() {
    core::Logger().Log("Halting camera...");
    // The caller has to keep the returned handle for as long as the camera should stay halted,
    // since destroying it gives the hold back.
    return LockCounter::Halt(_cameraLock);
}

}  // namespace qzr::interaction
