#pragma once

// The two drag handles of the focused avatar in the 3D view: the move handle above the figure's head
// puts the figure where the pointer meets the model (or the floor), the turn handle in front of it turns
// the figure about world up to look towards the point of its own horizontal plane under the pointer. The
// figure's collider is off and the floor collider on while a drag lasts, so the figure never stands on
// itself and the pointer always finds ground. Both are picked before the model (selection priority 3).

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector2.h"

namespace qzr::tools {

class AvatarController;
class AvatarSelection;

// What both handles share: the drag's begin (the focused figure becomes the active one) and its end.
class AvatarButtonBehaviour : public engine::Component, public interaction::ISelectionPriority {
public:
    static constexpr std::uint32_t kSelectionPriority = 3;
    std::uint32_t SelectionPriority() const override { return kSelectionPriority; }

    // Takes the focused figure of `avatars`; false (and the drag does nothing) without one.
    virtual bool OnBeginDrag(AvatarController& avatars);
    // One drag step with the pointer at `screenPosition` (pixels from the bottom left).
    virtual void OnDrag(const math::types::Vector2& screenPosition) = 0;
    void OnEndDrag();
    AvatarSelection* ActiveAvatar() const { return _activeAvatar.Get(); }

protected:
    AvatarController* _avatars = nullptr;
    engine::Ref<AvatarSelection> _activeAvatar;
};

class AvatarMoveButtonBehaviour final : public AvatarButtonBehaviour {
public:
    void OnDrag(const math::types::Vector2& screenPosition) override;
};

class AvatarRotateButtonBehaviour final : public AvatarButtonBehaviour {
public:
    bool OnBeginDrag(AvatarController& avatars) override;
    void OnDrag(const math::types::Vector2& screenPosition) override;

private:
    math::types::ScenePlane _rotationPlane;
};

}  // namespace qzr::tools
