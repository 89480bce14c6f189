#pragma once

// The component on every figure's root object: what kind of avatar it is, the anchor the walk camera
// follows, its step height, body radius and height for the ground and collision tests, and its camera
// distance. Selecting the figure focuses it; deselecting it clears the focus except while walking.

#include <optional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/IAvatarInput.h"
#include "interaction/selection/ISelectable.h"
#include "tools/walking/Avatar.h"

namespace qzr::tools {

class AvatarController;

class AvatarSelection final : public engine::Component,
                              public interaction::ISelectable,
                              public interaction::IWalkAvatar {
public:
    std::optional<Avatar> AvatarDefinition;
    engine::Ref<engine::SceneObject> MovementAnchorObject;
    float StepOffset = 0.4F;
    float WidthRadius = 0.3F;
    float CollisionHeight = 2.0F;
    float InitialDistance = 2.0F;

    // The controller that made the figure, none once it has gone.
    AvatarController* Controller() const;
    void SetController(AvatarController* controller);

    void PlayAnimation(AnimationMode mode);
    // Enables or disables the figure's first collider (itself or a child).
    void SetColliderState(bool enabledState);
    void OnFocused();
    void OnBlur();
    void ResetMovementAnchor();
    bool IsSelected() const { return _selected; }

    void OnSelect() override;
    void OnDeselect() override;
    bool MultiSelectable() const override { return false; }
    model::elements::ElementIdentifier Id() const override;
    std::optional<core::OwnerToken> SelectableLifetime() const override { return lifetimeToken(); }

    engine::Transform& MovementAnchor() override;
    engine::Transform& FigureTransform() override { return transform(); }
    float InitialDistanceToCamera() const override { return InitialDistance; }
    void SetInitialDistanceToCamera(float value) override { InitialDistance = value; }
    std::optional<math::types::Bounds> ColliderBounds() const override;

protected:
    void OnDestroy() override;

private:
    engine::Ref<AvatarController> _avatarController;
    bool _selected = false;
};

}  // namespace qzr::tools
