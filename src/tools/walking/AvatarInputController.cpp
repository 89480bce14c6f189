#include "tools/walking/AvatarInputController.h"

#include "core/services/InstanceLocator.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/picking/RaycastManager.h"
#include "model/render/RenderController.h"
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
    if (AvatarController* avatars = _avatarController.Get()) {
        avatars->SetInput(this);
        _focusToken = avatars->OnFocusedAvatarChanged().Subscribe([this](bool) { FocusChanged(); });
    }
    core::InstanceLocator::RegisterInstance<interaction::IAvatarInput>(this, true);
    _registered = true;
}

void AvatarInputController::OnDestroy() {
    if (AvatarController* avatars = _avatarController.Get()) {
        avatars->SetInput(nullptr);
        if (_focusToken) {
            avatars->OnFocusedAvatarChanged().Unsubscribe(*_focusToken);
        }
    }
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

void AvatarInputController::FocusChanged() {
    if (const AvatarSelection* avatar = FocusedAvatar()) {
        _lastPosition = avatar->transform().position();
        _lastRotation = avatar->transform().eulerAngles();
    }
}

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
        const bool upright = camera == nullptr || camera->IsCameraUpright();
        figure.Rotate(Vector3::up, upright ? moveInput.x : -moveInput.x);
    }
    RequestResponsiveUpdate();
}

void AvatarInputController::Elevate(float input) {
    if (AvatarSelection* avatar = FocusedAvatar()) {
        engine::Transform& figure = avatar->transform();
        figure.setPosition(figure.position() + figure.up() * input);
        RequestResponsiveUpdate();
    }
}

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
    // Full width down to the knees, a third of it across the step zone, a line below.
    const interaction::RadiusFunction radius = [h, s, width](float distance) {
        if (distance < h - 2.0F * s) {
            return width;
        }
        return distance < h - s ? width / 3.0F : 0.0F;
    };
    for (const interaction::RayHitInfo& hit :
         _raycastManager->Spherecast(math::types::Ray(top, Vector3::down), radius)) {
        if (!AvatarController::IsValidCollider(hit, avatar.sceneObject())) {
            continue;
        }
        if (hit.Distance < h - s) {
            return hit;
        }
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
    const math::types::Ray ray(position + figure.up() * step, -figure.up());
    const auto hit = avatars->FirstGroundHit(ray, avatar.sceneObject());
    // Steps up to the step height are climbed or descended; over a larger drop the figure keeps its height.
    if (hit && (hit->Location - position).sqrMagnitude() <= step * step) {
        figure.setPosition(Vector3(position.x, hit->Location.y, position.z));
    }
}

void AvatarInputController::Update() {
    AvatarSelection* avatar = FocusedAvatar();
    const AvatarController* avatars = _avatarController.Get();
    if (avatar == nullptr || avatars == nullptr || !avatars->IsWalkMode()) {
        return;
    }
    const Vector3 position = avatar->transform().position();
    const Vector3 rotation = avatar->transform().eulerAngles();
    // Height changes alone (lifting) do not count as walking.
    if (position.x != _lastPosition.x || position.z != _lastPosition.z || rotation != _lastRotation) {
        _lastPosition = position;
        _lastRotation = rotation;
        avatar->PlayAnimation(AnimationMode::walk);
    } else {
        avatar->PlayAnimation(AnimationMode::idle);
    }
}

}  // namespace qzr::tools
