/*
 * Drives the spray cursor and its strokes one frame at a time. Update samples mouse and keys into
 * a SprayInput for Frame, which first steps the action executor, then works out mode and camera
 * hold from the keys, and last casts the pick ray. The cast moves the cursor sphere and may queue
 * a dab; as the executor has already run by then, that dab is carried out in a later frame.
 * Initialize has to come first: it supplies the spraying, camera and raycaster and subscribes to
 * the event that switches the can on and off.
 */
#include "tools/spraying/SprayCan.h"

#include <exception>

#include "base/Errors.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/input/GestureController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/views/ViewMeshes.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/spraying/Spraying.h"

namespace qzr::tools::spraying {

using math::types::Vector3;

namespace {
constexpr math::types::Color32 CursorColor{0, 255, 0, 77};

engine::SceneObject* MakeCursorSphere(engine::SceneObject* parent) {
    try {
        return engine::ResourceLocator::Instance().Cameras.CreateCursorSphere(parent, CursorColor,
                                                                              "SprayingSphere");
    } catch (const std::exception&) {
        // Without the program's sphere template (a test scene): a plain sphere of diameter 1, so that
        // the scale of the cursor is its diameter as with the template.
        engine::SceneObject* sphere = engine::SceneObject::Create("SprayingSphere", parent);
        // The half scale sits on a child because SetRadius overwrites the scale of the parent. A
        // radius of 3 sets the parent to 6, and the child still halves that.
        engine::SceneObject* shape = engine::SceneObject::Create("Shape", sphere);
        shape->AddComponent<engine::MeshFilter>()->setSharedMesh(
            interaction::views::SphereMesh(16, 12, CursorColor));
        shape->AddComponent<engine::MeshRenderer>();
        shape->transform().setLocalScale(Vector3::one * 0.5F);
        return sphere;
    }
}
}  // namespace

void SprayCan::Initialize(engine::SceneObject* parent, Spraying* spraying,
                          interaction::IMainCameraInterface* camera, interaction::RaycastManager* raycasts,
                          DoubleClickSuppression suppressDoubleClicks) {
    _mainCamera = camera;
    _raycastManager = raycasts;
    _suppressDoubleClicks = std::move(suppressDoubleClicks);
    _linkedSpraying = spraying;
    if (spraying != nullptr) {
        // The spraying is held by raw pointer, so this token is what tells later code whether the
        // pointer may still be followed.
        _sprayingLifetime = spraying->lifetimeToken();
        // The handler captures this, so the subscription must not outlive the can; OnDestroy ends
        // it.
        _elementSubscription = spraying->OnActiveElementChanged.Subscribe(
            [this](SprayedElement* element) { OnElementChanged(element); });
    }
    engine::SceneObject* sphere = MakeCursorSphere(parent);
    sphere->SetActive(false);
    _cursorSphere = sphere;
    interaction::RequestResponsiveScreenUpdate();
}

void SprayCan::OnDestroy() {
    // The spraying may be gone before the can, in which case there is nothing left to unsubscribe
    // from and the pointer must not be touched.
    if (_linkedSpraying != nullptr && !_sprayingLifetime.expired() && _elementSubscription) {
        _linkedSpraying->OnActiveElementChanged.Unsubscribe(*_elementSubscription);
    }
    _elementSubscription.reset();
    ReleaseCamera();
    _doubleClickSuppressor.reset();
    ActivateStatusMessage(false);
    _actionExecutor.reset();
}

void SprayCan::SetActiveMode(SprayMode mode) {
    // Callers ask for a mode without checking the current one; stopping here keeps listeners from
    // hearing about a change that did not happen.
    if (mode == _sprayMode) {
        return;
    }
    // Stored before the event is raised, so a listener that reads ActiveMode sees the new value.
    _sprayMode = mode;
    if (mode == SprayMode::None) {
        ReleaseCamera();
    }
    OnSprayModeChanged.Invoke(mode);
    interaction::RequestResponsiveScreenUpdate();
}

void SprayCan::SetRadius(float radius) {
    _radius = radius;
    // The radius is kept even without a sphere, but only a sphere that exists by now gets its
    // scale, so call this after Initialize. The scale is the diameter: radius 0.5 gives scale 1.
    if (engine::SceneObject* sphere = _cursorSphere.Get()) {
        sphere->transform().setLocalScale(Vector3::one * (radius * 2.0F));
    }
    interaction::RequestResponsiveScreenUpdate();
}

bool SprayCan::ShouldSpray() const {
    // The order matters: the token is tested before ActiveElement is called through the raw
    // pointer.
    return _isActive && _linkedSpraying != nullptr && !_sprayingLifetime.expired() &&
           _linkedSpraying->ActiveElement() != nullptr;
}

void SprayCan::OnElementChanged(SprayedElement* element) {
    if (element != nullptr) {
        Activate();
    } else {
        Deactivate();
    }
    // Comes last, so that a camera hold taken by Activate for a mode still set is given back, and
    // a new element starts without a mode.
    SetActiveMode(SprayMode::None);
}

void SprayCan::HoldCamera() {
    // At most one handle is held. If the camera is already locked none is taken, and HoldsCamera
    // stays false.
    if (_cameraFrozenHandle == nullptr && _mainCamera != nullptr && !_mainCamera->CameraLocked()) {
        _cameraFrozenHandle = _mainCamera->HaltCameraMovement();
    }
}

void SprayCan::ReleaseCamera() {
    _cameraFrozenHandle.reset();
}

void SprayCan::Activate() {
    ActivateStatusMessage(true);
    _isActive = true;
    if (engine::SceneObject* sphere = _cursorSphere.Get()) {
        sphere->SetActive(true);
    }
    if (_sprayMode != SprayMode::None) {
        HoldCamera();
    }
    // Activate also runs when one element replaces another, so an existing suppressor is kept. The
    // callback may return none, and then the next Activate asks again.
    if (_suppressDoubleClicks && _doubleClickSuppressor == nullptr) {
        _doubleClickSuppressor = _suppressDoubleClicks();
    }
}

void SprayCan::Deactivate() {
    ActivateStatusMessage(false);
    _isActive = false;
    if (engine::SceneObject* sphere = _cursorSphere.Get()) {
        sphere->SetActive(false);
    }
    ReleaseCamera();
    _doubleClickSuppressor.reset();
    // Dabs still queued were meant for the element that was active; left here they would be
    // applied to the next one.
    _pendingActions.clear();
    _currentActiveObject.reset();
}

void SprayCan::ActivateStatusMessage(bool on) {
    // The old message goes first, so repeated activation replaces it and does not stack a second
    // one.
    if (_statusMessage) {
        _statusMessage->Dispose();
        _statusMessage.reset();
    }
    if (on) {
        _statusMessage =
            shell::Statusbar::Register(core::Format(shell::Localize(StatusTerm), "\n"), std::nullopt);
    }
}

void SprayCan::Spray(SprayMode mode, const Vector3& location) {
    // The radius is copied into the action, so a later SetRadius does not change dabs already
    // waiting.
    _pendingActions.push_back(SprayAction{mode, location, _radius});
    // This is the cursor position, not the argument. FindTriangle sets both to the same point
    // before calling; another caller would leave the spacing test measuring from the last cursor
    // position.
    _lastHit = _position;
    _firstRun = false;
}

interaction::ObjectInfo SprayCan::GetGenericObjectInfo(const interaction::ObjectInfo& objectInfo) {
    return ThreeDPositionSetter::GetGenericObjectInfo(objectInfo);
}

// Picks in two steps: the first cast chooses an object, the second is limited to that object. The
// choice is kept between frames, so a stroke stays on its surface when something else comes under
// the pointer.
void SprayCan::FindTriangle(const math::types::Ray& ray, bool shouldDraw) {
    if (_raycastManager == nullptr) {
        return;
    }
    if (!_currentActiveObject) {
        // Only the first hit counts; the loop merely copes with an empty result.
        for (const interaction::RayHitInfo& hit : _raycastManager->Raycast(ray)) {
            _currentActiveObject = GetGenericObjectInfo(hit.ObjectInfo);
            break;
        }
        if (!_currentActiveObject) {
            return;
        }
    }
    std::optional<Vector3> location;
    for (const interaction::RayHitInfo& hit : _raycastManager->Raycast(ray, *_currentActiveObject)) {
        location = hit.Location;
        break;
    }
    if (!location) {
        // The pointer left the kept object: the next frame picks again, so paint follows the pointer
        // onto the next surface instead of stopping for good.
        _currentActiveObject.reset();
        return;
    }
    _position = *location;
    float moved = 0.0F;
    if (engine::SceneObject* sphere = _cursorSphere.Get()) {
        // Measured before the sphere is moved, otherwise the distance would come out as zero.
        moved = Vector3::Distance(sphere->transform().position(), _position);
        sphere->transform().setPosition(_position);
    }
    if (shouldDraw) {
        // The first dab of a stroke and all erasing pass freely; further paint must land within
        // Distance of the last dab. With Distance 2 and the last dab at x = 0, a hit at x = 1.5 is
        // painted and becomes the new reference. A hit at x = 4 is then 2.5 away and is dropped,
        // the reference staying at 1.5.
        if (!(_firstRun || _sprayMode == SprayMode::RemoveRange ||
              Vector3::Distance(*location, _lastHit) <= Distance)) {
            return;
        }
        if (_sprayMode == SprayMode::AddRange || _sprayMode == SprayMode::RemoveRange) {
            Spray(_sprayMode, *location);
        }
    } else if (moved > 0.01F) {
        interaction::RequestResponsiveScreenUpdate();
    }
}

core::Routine SprayCan::ExecuteActions() {
    while (true) {
        while (!_pendingActions.empty()) {
            // Copied and removed before it runs: Deactivate may clear the queue while the routine
            // is suspended, and an action that throws is not tried again.
            const SprayAction action = _pendingActions.front();
            _pendingActions.pop_front();
            switch (action.Action) {
                case SprayMode::AddRange: {
                    core::Routine add = _linkedSpraying->AddRange(action.Location, action.Radius);
                    // Painting may spread over several frames, so its routine is handed to the
                    // executor, and the screen update is requested once this routine resumes.
                    // Erasing runs straight through.
                    co_yield std::move(add);
                    interaction::RequestResponsiveScreenUpdate();
                    break;
                }
                case SprayMode::RemoveRange:
                    _linkedSpraying->RemoveRange(action.Location, action.Radius);
                    interaction::RequestResponsiveScreenUpdate();
                    break;
                // FindTriangle filters out None, but a direct call of Spray with it ends here, and
                // the error surfaces from Frame.
                default:
                    throw base::ArgumentOutOfRangeError(
                        "Specified argument was out of the range of valid values. "
                        "(Parameter 'action')");
            }
        }
        // Hands control back while the queue is empty; without it the outer loop would spin
        // forever.
        co_yield nullptr;
    }
}

void SprayCan::Frame(const SprayInput& input) {
    if (!_actionExecutor) {
        _actionExecutor.emplace(ExecuteActions());
    }
    // Has to precede the step, because the executor follows the spraying pointer without a check
    // of its own.
    if (!ShouldSpray()) {
        return;
    }
    try {
        // One step a frame; an action that needs no wait is carried out within it.
        if (!_actionExecutor->Step()) {
            _actionExecutor.reset();
        }
    } catch (...) {
        // The failed action is lost; the next frame starts a fresh executor with the queued ones.
        _actionExecutor.reset();
        throw;
    }
    if (input.Shift && _sprayMode != SprayMode::AddRange) {
        SetActiveMode(SprayMode::AddRange);
    }
    // Tested after Shift, so Alt decides the mode when both are held.
    if (input.Alt && _sprayMode != SprayMode::RemoveRange) {
        SetActiveMode(SprayMode::RemoveRange);
    }
    const bool modifier = input.Shift || input.Alt;
    // With both modifiers down no stroke starts or ends, and the last step below does not draw
    // either.
    if (!(input.Shift && input.Alt)) {
        // A stroke can start in either order: button pressed while a modifier is held, or modifier
        // pressed while the button is held.
        if ((input.ButtonDown && modifier) || (input.Button && (input.ShiftDown || input.AltDown))) {
            HoldCamera();
            _firstRun = true;
        } else if (input.ShiftUp || input.ButtonUp || input.AltUp) {
            // Releasing the button with Shift still down passes here, as does releasing Shift
            // without Alt. Releasing the button alone only resets the state below.
            if ((input.ShiftUp && !input.Alt) || (input.ButtonUp && modifier) ||
                (input.AltUp && !input.Shift)) {
                ReleaseCamera();
                if (_linkedSpraying != nullptr) {
                    _linkedSpraying->UpdateVolumeClipping(true);
                }
            }
            // Applies even if a modifier is still down; the next frame sets the mode again from
            // the held key.
            SetActiveMode(SprayMode::None);
            _firstRun = false;
            // The stroke is over: the next one picks its surface afresh.
            _currentActiveObject.reset();
            if (SprayedElement* element =
                    _linkedSpraying != nullptr ? _linkedSpraying->ActiveElement() : nullptr) {
                element->RefreshAttributes();
            }
        }
    }
    // Runs without a stroke too, so that the cursor keeps following the surface.
    if (input.OverView) {
        FindTriangle(input.Ray, !(input.Shift && input.Alt) && input.Button && modifier);
    }
}

void SprayCan::Update() {
    SprayInput input;
    // When the can is not spraying the input stays all false, and Frame returns early.
    if (ShouldSpray()) {
        using engine::Input;
        using engine::KeyCode;
        input.ButtonDown = Input::GetMouseButtonDown(0);
        input.Button = Input::GetMouseButton(0);
        input.ButtonUp = Input::GetMouseButtonUp(0);
        input.ShiftDown = Input::GetKeyDown(KeyCode::LeftShift) || Input::GetKeyDown(KeyCode::RightShift);
        input.Shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
        input.ShiftUp = Input::GetKeyUp(KeyCode::LeftShift) || Input::GetKeyUp(KeyCode::RightShift);
        input.AltDown = Input::GetKeyDown(KeyCode::LeftAlt) || Input::GetKeyDown(KeyCode::RightAlt);
        input.Alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
        input.AltUp = Input::GetKeyUp(KeyCode::LeftAlt) || Input::GetKeyUp(KeyCode::RightAlt);
        input.OverView = interaction::GestureController::PointerIsOverModel();
        engine::Camera* camera = _mainCamera != nullptr ? _mainCamera->CameraComponent() : nullptr;
        if (camera == nullptr) {
            input.OverView = false;
        } else {
            input.Ray = camera->ScreenPointToRay(Input::mousePosition());
            // Must follow the assignment above, which would overwrite it: the direction comes from
            // the camera component, the origin from the main camera interface.
            input.Ray.SetOrigin(_mainCamera->Position());
        }
    }
    Frame(input);
}

}  // namespace qzr::tools::spraying
