/*
 * Ties a figure to the controller that tracks focus. Selecting, deselecting and destroying the
 * figure are passed on to that controller, which is looked up and checked for none each time. The
 * animation player and colliders are searched for on each call, so a figure lacking them simply
 * skips that work.
 */
#include "tools/walking/AvatarSelection.h"

#include <exception>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Transform.h"
#include "model/render/RenderController.h"
#include "tools/walking/AvatarController.h"

namespace qzr::tools {

AvatarController* AvatarSelection::Controller() const {
    return _avatarController.Get();
}

void AvatarSelection::SetController(AvatarController* controller) {
    _avatarController = controller;
}

void AvatarSelection::PlayAnimation(AnimationMode mode) {
    try {
        auto* player = GetComponentInChildren<engine::Animation>(true);
        if (player == nullptr) {
            return;
        }
        const std::string_view clip = AnimationModeName(mode);
        // A clip that is already playing is left to run on, so asking for the same mode repeatedly
        // does not start it again.
        if (!player->IsPlaying(clip)) {
            player->Play(clip);
        }
    } catch (const std::exception&) {
        // The failure ends here, so OnFocused still updates the screen when the clip cannot start.
        core::Logger().LogError(core::Format("Animation could not be started: {0} Avatar = {1}",
                                             std::string(AnimationModeName(mode)), sceneObject().name()));
    }
}

void AvatarSelection::SetColliderState(bool enabledState) {
    if (auto* collider = GetComponentInChildren<engine::Collider>(true)) {
        collider->setEnabled(enabledState);
    }
}

void AvatarSelection::OnFocused() {
    PlayAnimation(AnimationMode::idle);
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

// The collider is switched on whatever its state, as a handle drag switches it off.
void AvatarSelection::OnBlur() {
    SetColliderState(true);
    PlayAnimation(AnimationMode::idle);
}

// Without an anchor object this does nothing: the figure's own turn is kept, although
// MovementAnchor then returns the figure's transform.
void AvatarSelection::ResetMovementAnchor() {
    if (MovementAnchorObject) {
        MovementAnchorObject->transform().setLocalRotation(math::types::Quaternion::identity);
    }
}

void AvatarSelection::OnSelect() {
    // Set before the focus changes, so code run by that change already sees the figure as
    // selected.
    _selected = true;
    if (AvatarController* controller = Controller()) {
        controller->SetFocusedAvatar(this);
    }
}

void AvatarSelection::OnDeselect() {
    _selected = false;
    // Only the focused figure may clear the focus: if B has taken it, a later deselect of A leaves
    // B focused.
    AvatarController* controller = Controller();
    // While walking the figure keeps the focus: a click elsewhere must not leave the walk without a figure.
    if (controller != nullptr && controller->FocusedAvatar() == this && !controller->IsWalkMode()) {
        controller->SetFocusedAvatar(nullptr);
    }
}

model::elements::ElementIdentifier AvatarSelection::Id() const {
    return model::elements::ElementIdentifier::Empty;
}

// With no box collider there are no bounds; the walk camera then cuts a box one unit thick.
std::optional<math::types::Bounds> AvatarSelection::ColliderBounds() const {
    if (const auto* box = sceneObject().GetComponentInChildren<engine::BoxCollider>(true)) {
        return box->bounds();
    }
    return std::nullopt;
}

engine::Transform& AvatarSelection::MovementAnchor() {
    return MovementAnchorObject ? MovementAnchorObject->transform() : transform();
}

void AvatarSelection::OnDestroy() {
    if (AvatarController* controller = Controller()) {
        controller->ForgetAvatar(this);
    }
}

}  // namespace qzr::tools
