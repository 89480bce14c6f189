#pragma once

// Moves the focused avatar for the walk camera: steps in the figure's own frame that keep it on the ground
// (it climbs and descends steps up to its step height and stays at its height over larger drops), turns,
// lifts and sideways steps, and, in collision mode, refuses steps that would run the figure's upper body
// into the model. It plays the figure's walking animation while the figure moves in walk mode.
// Left Shift with C switches the collision debug view: the upper-body test draws the pillar it casts
// ("PillarCast", red, from the foot to the top of the body) and, on a collision, a line from the foot to
// what the body runs into ("DebugCollisions", yellow).

#include <memory>
#include <optional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/IAvatarInput.h"
#include "interaction/picking/RayHitInfo.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {
class RaycastManager;
}

namespace qzr::shell {
class LineRendererWrapper;
}

namespace qzr::tools {

class AvatarController;
class AvatarSelection;

class AvatarInputController final : public engine::Component, public interaction::IAvatarInput {
public:
    // Both outlive the component; `raycasts` may be none (then nothing is hit).
    AvatarInputController(AvatarController& avatars, interaction::RaycastManager* raycasts);
    ~AvatarInputController() override;

    bool CollisionModeActive = false;

    AvatarSelection* FocusedAvatar() const;
    interaction::IWalkAvatar* FocusedWalkAvatar() override;
    void MoveAvatar(const math::types::Vector2& moveInput, bool snapToGround) override;
    void Elevate(float input) override;
    void Strafe(const math::types::Vector2& input) override;

    // No collision of the upper body after that world translation.
    bool IsValidMovePillarMode(AvatarSelection& avatar, const math::types::Vector3& translation) const;
    // The hit the upper body runs into after that world translation, none when it is free.
    std::optional<interaction::RayHitInfo> HitUpperBody(AvatarSelection& avatar,
                                                        const math::types::Vector3& translation) const;
    void PlaceOnGround(AvatarSelection& avatar) const;

    // The collision debug view: shows or hides both debug lines.
    bool DebugModeActive() const { return _debugModeActive; }
    void SetDebugModeActive(bool active);
    // The two debug lines; none before the component started.
    shell::LineRendererWrapper* PillarLine() const { return _pillarLineUpperBody.get(); }
    shell::LineRendererWrapper* CollisionLine() const { return _collisionLine.get(); }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FocusChanged();

    engine::Ref<AvatarController> _avatarController;
    interaction::RaycastManager* _raycastManager;
    math::types::Vector3 _lastPosition;
    math::types::Vector3 _lastRotation;
    bool _registered = false;
    std::optional<std::uint64_t> _focusToken;
    std::unique_ptr<shell::LineRendererWrapper> _collisionLine;
    std::unique_ptr<shell::LineRendererWrapper> _pillarLineUpperBody;
    bool _debugModeActive = false;
};

}  // namespace qzr::tools
