#pragma once

// What a handle drag hands to the modifier target of its item: the handle's direction, the change of this
// step, whether snapping is wanted, and the item's bounds when the drag began.

#include <memory>
#include <vector>

#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::modifiers {

using math::types::Bounds;
using math::types::Quaternion;
using math::types::Vector2;
using math::types::Vector3;

class GeneralModifierInformation {
public:
    // Takes the original bounds from the item's bounds as they are now.
    GeneralModifierInformation(items::SketchItem& item, const Vector3& handleDirection);
    virtual ~GeneralModifierInformation() = default;

    items::SketchItem& Item() const { return *_item; }
    // The item's bounds as they are now.
    Bounds SketchItemBounds() const;
    // From the bounds centre to the side of the item the handle faces.
    Vector3 OffsetPositionToItemSide() const;

    Vector3 HandleDirection;
    // The change of this step; moves: the world offset since the drag began; scalings: the change of size
    // in the item's own frame (a routing node's extrusion: the world offset along the handle, from the
    // handle or, for a piping node, from the node); rotations: the Euler angles of this step's increment.
    // Targets may replace it while snapping.
    Vector3 Delta;
    bool Snap = false;
    Bounds OriginalBounds;

private:
    items::SketchItem* _item;
};

class MovementInformation : public GeneralModifierInformation {
public:
    using GeneralModifierInformation::GeneralModifierInformation;
    // The pointer's point on the handle axis minus the item's position at drag begin.
    Vector3 ItemDelta;
};

class RotationInformation : public GeneralModifierInformation {
public:
    // The rotation centre starts at the item's position.
    RotationInformation(items::SketchItem& item, const Vector3& handleDirection);
    // Declared for the rotate handles; no rotation sets or reads them.
    Vector3 PreviousCenterToMouse;
    Vector3 DeltaTraveled;
    Vector2 ObjectCenterInScreen;
    bool SnappingSoftly = false;
    // Euler angles (degrees) of the whole rotation since the drag began.
    Vector3 FullDelta;
    Vector3 RotationCenter;
};

class ScaleInformation : public GeneralModifierInformation {
public:
    struct RotationDirectionDelta {
        Quaternion Rotation;
        Vector3 Direction;
        Vector3 Delta;
    };
    using GeneralModifierInformation::GeneralModifierInformation;
    // Declared for the scale handles; no scaling sets or reads it.
    Vector3 ScreenTarget;
    // The handle lies on the negative side of its axis.
    bool ReverseDirection = false;
    // The handle's direction in the world at drag begin.
    Vector3 HandleLookDirection;
    std::vector<RotationDirectionDelta> RotationDirectionDeltaList;
};

// The start values of the render object a behaviour sizes, and the new local scale of the last step.
struct LocalItemInformation {
    // Engineering axes (y and z exchanged), as the shape holds them.
    Vector3 LocalStartingPosition;
    // Engineering axes, degrees.
    Vector3 LocalStartingRotation;
    Vector3 LocalStartingScale;
    Vector3 LocalNewScale;
};

// A point with an axis and angle (degrees): an item's pivot and its rotation.
struct AxisAngle {
    Vector3 Point;
    Vector3 Axis = Vector3::up;
    float Angle = 0.0F;
    Quaternion Rotation = Quaternion::identity;

    static AxisAngle Of(const Vector3& point, const Quaternion& rotation);
};

}  // namespace qzr::sketches::modifiers
