/*
 * Turns walk input into movement of the focused figure and picks its animation. Forward and
 * sideways steps are tested against the model first when collision mode is on, and forward steps
 * can then settle the figure on the ground. Each frame Update compares the figure's pose with the
 * last one it saw and plays the walk or idle clip, whatever caused the change. The focused figure
 * is asked from the avatar controller on each use, so nothing here holds on to a figure that may
 * be deleted.
 */
#include "tools/walking/AvatarInputController.h"

#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/picking/RaycastManager.h"
#include "model/render/RenderController.h"
#include "shell/overlays/LineOverlays.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarSelection.h"

namespace qzr::tools {

using math::types::Vector2;
using math::types::Vector3;

namespace {

void RequestResponsiveUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace

AvatarInputController::AvatarInputController(AvatarController& avatars, interaction::RaycastManager* raycasts)
    : _avatarController(&avatars), _raycastManager(raycasts) {}

AvatarInputController::~AvatarInputController() = default;

void AvatarInputController::Start() {
    interaction::IMainCameraInterface* camera =
        _avatarController.Get() != nullptr ? _avatarController->Camera() : nullptr;
    // Stays empty without a camera. Otherwise it reads the camera's pose at each call, so the
    // lines follow its movement; the captured pointer must outlive them.
    shell::OverlayCameraSource lineCamera;
    if (camera != nullptr) {
        lineCamera = [camera]() -> std::optional<shell::OverlayCamera> {
            return shell::OverlayCamera{camera->Position(), camera->Forward(), camera->NearClipPlane()};
        };
    }
    _pillarLineUpperBody = std::make_unique<shell::LineRendererWrapper>(lineCamera);
    _pillarLineUpperBody->SetName("PillarCast");
    _pillarLineUpperBody->SetRenderMode(shell::LineRenderMode::ConstantScreenSizeOverlay);
    _pillarLineUpperBody->SetLineWidth(0.02F);
    _pillarLineUpperBody->SetColor({1.0F, 0.0F, 0.0F, 1.0F});
    _collisionLine = std::make_unique<shell::LineRendererWrapper>(lineCamera);
    _collisionLine->SetName("DebugCollisions");
    _collisionLine->SetRenderMode(shell::LineRenderMode::InPerspective);
    _collisionLine->SetLineWidth(0.01F);
    _collisionLine->SetColor({1.0F, 0.92F, 0.016F, 1.0F});
    _pillarLineUpperBody->SetActive(false);
    _collisionLine->SetActive(false);
    if (AvatarController* avatars = _avatarController.Get()) {
        avatars->SetInput(this);
        // The token is kept because the handler captures this object and has to be removed before
        // it goes.
        _focusToken = avatars->OnFocusedAvatarChanged().Subscribe([this](bool) { FocusChanged(); });
    }
    core::InstanceLocator::RegisterInstance<interaction::IAvatarInput>(this, true);
    _registered = true;
}

void AvatarInputController::OnDestroy() {
    for (auto* line : {&_pillarLineUpperBody, &_collisionLine}) {
        if (*line) {
            (*line)->Dispose();
            line->reset();
        }
    }
    // The reference is null when the controller went first; its event went with it, so there is
    // nothing to unsubscribe from.
    if (AvatarController* avatars = _avatarController.Get()) {
        avatars->SetInput(nullptr);
        if (_focusToken) {
            avatars->OnFocusedAvatarChanged().Unsubscribe(*_focusToken);
        }
    }
    // Start may not have run before the component is destroyed, and then there is no registration
    // to take back.
    if (_registered) {
        core::InstanceLocator::UnregisterInstance<interaction::IAvatarInput>(this);
    }
}

AvatarSelection* AvatarInputController::FocusedAvatar() const {
    const AvatarController* avatars = _avatarController.Get();
    return avatars != nullptr ? avatars->FocusedAvatar() : nullptr;
}

interaction::IWalkAvatar* AvatarInputController::FocusedWalkAvatar() {
    return FocusedAvatar();
}

// Takes the new figure's pose as the starting point, so Update does not mistake the jump from the
// previous figure's pose for walking.
void AvatarInputController::FocusChanged() {
    if (const AvatarSelection* avatar = FocusedAvatar()) {
        _lastPosition = avatar->transform().position();
        _lastRotation = avatar->transform().eulerAngles();
    }
}

// Input y steps along the figure's own forward direction and x turns it about up. The step is
// worked out before the turn, so it follows the heading the figure had on entry. A blocked step is
// dropped whole, while the turn still happens.
void AvatarInputController::MoveAvatar(const Vector2& moveInput, bool snapToGround) {
    AvatarSelection* avatar = FocusedAvatar();
    if (avatar == nullptr) {
        return;
    }
    engine::Transform& figure = avatar->transform();
    if (moveInput.y != 0.0F) {
        const Vector3 step = figure.rotation() * Vector3(0.0F, 0.0F, moveInput.y);
        if (!CollisionModeActive || IsValidMovePillarMode(*avatar, step)) {
            figure.setPosition(figure.position() + step);
            if (snapToGround) {
                PlaceOnGround(*avatar);
            }
        }
    }
    if (moveInput.x != 0.0F) {
        const interaction::IMainCameraInterface* camera = _avatarController->Camera();
        // Without a camera the turn counts as upright; with the camera upside down its sign is
        // reversed.
        const bool upright = camera == nullptr || camera->IsCameraUpright();
        figure.Rotate(Vector3::up, upright ? moveInput.x : -moveInput.x);
    }
    RequestResponsiveUpdate();
}

// Lifts along the figure's own up direction, with no collision test and no settling on the ground,
// which would undo the lift.
void AvatarInputController::Elevate(float input) {
    if (AvatarSelection* avatar = FocusedAvatar()) {
        engine::Transform& figure = avatar->transform();
        figure.setPosition(figure.position() + figure.up() * input);
        RequestResponsiveUpdate();
    }
}

// Uses only input.x and leaves the height alone, unlike a forward step that snaps to the ground.
void AvatarInputController::Strafe(const Vector2& input) {
    AvatarSelection* avatar = FocusedAvatar();
    if (avatar == nullptr) {
        return;
    }
    engine::Transform& figure = avatar->transform();
    const Vector3 step = figure.rotation() * Vector3(input.x, 0.0F, 0.0F);
    if (!CollisionModeActive || IsValidMovePillarMode(*avatar, step)) {
        figure.setPosition(figure.position() + step);
    }
    RequestResponsiveUpdate();
}

bool AvatarInputController::IsValidMovePillarMode(AvatarSelection& avatar, const Vector3& translation) const {
    return !HitUpperBody(avatar, translation).has_value();
}

// Sweeps from head height straight down at the place the step leads to and returns the first hit
// that blocks it. Without a raycast manager nothing blocks.
std::optional<interaction::RayHitInfo> AvatarInputController::HitUpperBody(AvatarSelection& avatar,
                                                                           const Vector3& translation) const {
    if (_raycastManager == nullptr) {
        return std::nullopt;
    }
    const float h = avatar.CollisionHeight;
    const float s = avatar.StepOffset;
    const float width = avatar.WidthRadius;
    const Vector3 foot = avatar.transform().position() + translation;
    const Vector3 top = foot + Vector3::up * h;
    if (_debugModeActive && _pillarLineUpperBody) {
        _pillarLineUpperBody->SetPositions({foot, top});
        _pillarLineUpperBody->SetActive(true);
        // The collision line shows only what this test runs into.
        _collisionLine->SetActive(false);
    }
    const auto collided = [&](const interaction::RayHitInfo& hit) {
        if (_debugModeActive && _collisionLine) {
            _collisionLine->SetPositions({foot, hit.Location});
            _collisionLine->SetActive(true);
        }
        return hit;
    };
    // Full width down to the knees, a third of it across the step zone, a line below.
    const interaction::RadiusFunction radius = [h, s, width](float distance) {
        if (distance < h - 2.0F * s) {
            return width;
        }
        return distance < h - s ? width / 3.0F : 0.0F;
    };
    for (const interaction::RayHitInfo& hit :
         _raycastManager->Spherecast(math::types::Ray(top, Vector3::down), radius)) {
        // The sweep starts at the figure's own head, so its collider and children have to be
        // passed over.
        if (!AvatarController::IsValidCollider(hit, avatar.sceneObject())) {
            continue;
        }
        // Distances run down from the head. With height 2 and step 0.4, a hit at 1.5 is 0.5 above
        // the foot and blocks; one at 1.8 is only 0.2 up and can be climbed.
        if (hit.Distance < h - s) {
            return collided(hit);
        }
        // Below the foot nothing can block any more. Leaving here relies on the hits coming
        // nearest first.
        if (hit.Distance > h) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void AvatarInputController::PlaceOnGround(AvatarSelection& avatar) const {
    const AvatarController* avatars = _avatarController.Get();
    if (avatars == nullptr) {
        return;
    }
    engine::Transform& figure = avatar.transform();
    const Vector3 position = figure.position();
    const float step = avatar.StepOffset;
    // Starts one step height above the foot so that ground slightly higher than the figure is
    // still found.
    const math::types::Ray ray(position + figure.up() * step, -figure.up());
    const auto hit = avatars->FirstGroundHit(ray, avatar.sceneObject());
    // Steps up to the step height are climbed or descended; over a larger drop the figure keeps its height.
    if (hit && (hit->Location - position).sqrMagnitude() <= step * step) {
        // Only the height is taken over, so a tilted figure's slanted ray does not shift it
        // sideways.
        figure.setPosition(Vector3(position.x, hit->Location.y, position.z));
    }
}

void AvatarInputController::SetDebugModeActive(bool active) {
    _debugModeActive = active;
    for (const auto* line : {&_pillarLineUpperBody, &_collisionLine}) {
        // The lines exist only between Start and OnDestroy.
        if (*line) {
            (*line)->SetActive(active);
        }
    }
    RequestResponsiveUpdate();
}

void AvatarInputController::Update() {
    // Comes before the focus test, so the switch works with no figure focused. It acts when C is
    // released while the left shift is still held.
    if (engine::Input::GetKey(engine::KeyCode::LeftShift) && engine::Input::GetKeyUp(engine::KeyCode::C)) {
        SetDebugModeActive(!_debugModeActive);
    }
    AvatarSelection* avatar = FocusedAvatar();
    const AvatarController* avatars = _avatarController.Get();
    if (avatar == nullptr || avatars == nullptr || !avatars->IsWalkMode()) {
        return;
    }
    const Vector3 position = avatar->transform().position();
    const Vector3 rotation = avatar->transform().eulerAngles();
    // Height changes alone (lifting) do not count as walking.
    if (position.x != _lastPosition.x || position.z != _lastPosition.z || rotation != _lastRotation) {
        // Saved on every frame with a change, so the first frame without one goes back to idle.
        // Turning on the spot counts as walking too.
        _lastPosition = position;
        _lastRotation = rotation;
        avatar->PlayAnimation(AnimationMode::walk);
    } else {
        avatar->PlayAnimation(AnimationMode::idle);
    }
}

}  // namespace qzr::tools
