#pragma once

// What the walk camera asks of the walk mode's avatars: the figure that has the focus (its movement anchor,
// which the camera follows, and its camera distance) and moving that figure. The avatars live above this
// library and register their input under this interface.

#include <optional>

#include "math/types/Bounds.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class Transform;
}

namespace qzr::interaction {

class IWalkAvatar {
public:
    virtual ~IWalkAvatar() = default;
    // The figure's child whose position and forward direction the camera follows.
    virtual engine::Transform& MovementAnchor() = 0;
    // The figure's own placement.
    virtual engine::Transform& FigureTransform() = 0;
    virtual float InitialDistanceToCamera() const = 0;
    virtual void SetInitialDistanceToCamera(float value) = 0;
    // The world bounds of the figure's box collider (its own or a child's), or none.
    virtual std::optional<math::types::Bounds> ColliderBounds() const { return std::nullopt; }
};

class IAvatarInput {
public:
    virtual ~IAvatarInput() = default;
    // The focused figure, or null.
    virtual IWalkAvatar* FocusedWalkAvatar() = 0;
    // x turns by degrees, y steps forward by model units, each in the focused figure's own frame; with
    // `snapToGround` the figure is then set on the ground below it.
    virtual void MoveAvatar(const math::types::Vector2& moveInput, bool snapToGround) = 0;
    // Lifts (positive) or lowers the focused figure.
    virtual void Elevate(float input) = 0;
    // Steps the focused figure sideways by input.x.
    virtual void Strafe(const math::types::Vector2& input) = 0;
};

}  // namespace qzr::interaction
