/*
 * Carries out the drags of the two handles that move and turn the focused avatar. A drag runs
 * OnBeginDrag, then OnDrag for the pointer steps, then OnEndDrag; the base class keeps the
 * controller and the figure in between, and both OnDrag methods do nothing without them. The
 * colliders switched at the begin are switched back at the end.
 */
#include "tools/walking/AvatarButtonBehaviours.h"

#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/views/FloorController.h"
#include "model/render/RenderController.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarSelection.h"

namespace qzr::tools {

using math::types::Vector2;
using math::types::Vector3;
using model::render::RenderController;

bool AvatarButtonBehaviour::OnBeginDrag(AvatarController& avatars) {
    _avatars = &avatars;
    _activeAvatar = avatars.FocusedAvatar();
    AvatarSelection* figure = _activeAvatar.Get();
    if (figure == nullptr) {
        return false;
    }
    // Reached only with a figure in hand, so a refused begin leaves both colliders as they were.
    figure->SetColliderState(false);
    interaction::views::FloorController::SetFloorCollider(true, true);
    return true;
}

void AvatarButtonBehaviour::OnEndDrag() {
    if (AvatarSelection* figure = _activeAvatar.Get()) {
        figure->SetColliderState(true);
        interaction::views::FloorController::SetFloorCollider(false, true);
    }
    _activeAvatar = nullptr;
}

void AvatarMoveButtonBehaviour::OnDrag(const Vector2& screenPosition) {
    AvatarSelection* figure = _activeAvatar.Get();
    if (figure == nullptr || _avatars == nullptr) {
        return;
    }
    // The figure is passed along so that hits on itself and its children are skipped; with no
    // position found it stays put.
    if (const auto at = _avatars->PointerWorldPosition(screenPosition, &figure->sceneObject())) {
        figure->transform().setPosition(*at);
    }
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

bool AvatarRotateButtonBehaviour::OnBeginDrag(AvatarController& avatars) {
    if (!AvatarButtonBehaviour::OnBeginDrag(avatars)) {
        return false;
    }
    // Set once per drag, at the height of the figure's origin.
    _rotationPlane = math::types::ScenePlane(Vector3::up, _activeAvatar->transform().position());
    return true;
}

void AvatarRotateButtonBehaviour::OnDrag(const Vector2& screenPosition) {
    AvatarSelection* figure = _activeAvatar.Get();
    const interaction::IMainCameraInterface* camera = _avatars != nullptr ? _avatars->Camera() : nullptr;
    const engine::Camera* view = camera != nullptr ? camera->CameraComponent() : nullptr;
    if (figure == nullptr || view == nullptr) {
        return;
    }
    const math::types::Ray ray = view->ScreenPointToRay(Vector3(screenPosition.x, screenPosition.y, 0.0F));
    const auto distance = _rotationPlane.Raycast(ray);
    if (!distance) {
        return;
    }
    engine::Transform& transform = figure->transform();
    Vector3 point = ray.GetPoint(*distance);
    // Removes rounding in the hit's height, so the direction is level and the figure stays
    // upright.
    point.y = transform.position().y;
    const Vector3 direction = point - transform.position();
    // A tiny direction gives no usable heading: a point 0.00005 away has the square 2.5e-9, below
    // the limit, and the old rotation stays.
    if (direction.sqrMagnitude() > 1e-8F) {
        transform.setRotation(math::types::Quaternion::LookRotation(direction.normalized(), Vector3::up));
    }
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

}  // namespace qzr::tools
