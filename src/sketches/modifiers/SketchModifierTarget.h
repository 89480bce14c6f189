#pragma once

#include <optional>

// The object that carries out what an item's handles ask for: move, turn and size the item, write the
// result into the item's shape at the end of a drag, or put everything back when the drag is cancelled.
// One target per item; the handles know nothing of the item's kind. The behaviours below are the
// generic one of boxes with its cylinder and sphere variants, the composite one of parametric symbols,
// the one of imported meshes, the one of item containers and the platforms' own.

#include <cstdint>
#include <functional>
#include <vector>
#include <utility>

#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/modifiers/ModifierInformation.h"

namespace qzr::engine {
class Transform;
}

namespace qzr::sketches::items {
class RenderInformation;
class SketchItem;
class SketchSlab;
class SteelHebRenderInformation;
}  // namespace qzr::sketches::items

namespace qzr::sketches::routing {
class RoutingPreviewSection;
}

namespace qzr::sketches::modifiers {

class IModifierEnvironment;

// The drawn shape a generic behaviour sizes: the transform of its render object below the item (its
// local scale is the shape's size) and what the shape does when a drag starts, is cancelled or ends.
struct ModifiableShape {
    engine::Transform* Transform = nullptr;
    std::function<void()> StartTransformation;
    std::function<void()> CancelTransformation;
    // The shape rebuilt from the render object's placement and scale.
    std::function<void()> SetShapeFromSketchItem;
};

// The modifiable shape of an item's render information.
ModifiableShape ShapeOf(items::RenderInformation& render);

class SketchModifierTarget : public items::IItemModifierTarget {
public:
    SketchModifierTarget(engine::Transform& itemTransform, IModifierEnvironment* environment)
        : _itemTransform(&itemTransform), _environment(environment) {}
    virtual ~SketchModifierTarget() = default;
    SketchModifierTarget(const SketchModifierTarget&) = delete;
    SketchModifierTarget& operator=(const SketchModifierTarget&) = delete;

    virtual void StartTransformation() = 0;
    virtual void Move(MovementInformation& info) = 0;
    virtual Vector3 ProcessMovementSnapping(GeneralModifierInformation& info) = 0;
    // Places the item at its start position plus the offset.
    virtual void MoveDelta(const Vector3& delta) = 0;
    virtual void FinishMove(MovementInformation& /*info*/) {}
    // The item's local rotation from Euler angles (degrees).
    virtual void SetRotation(const Vector3& rotation);
    virtual void Rotate(RotationInformation& info) = 0;
    virtual void RotateDelta(const Vector3& delta) = 0;
    virtual void FinishRotate(GeneralModifierInformation& /*info*/) {}
    virtual void Scale(ScaleInformation& info) = 0;
    virtual Vector3 ProcessScaleSnapping(ScaleInformation& info) = 0;
    virtual void ScaleDelta(const Vector3& newScale, ScaleInformation& info) = 0;
    // Keeps the face opposite a dragged x handle in place: the item's centre moves by half the change and
    // the render object by the other half the other way.
    virtual void ScalingOffset(engine::Transform& render, ScaleInformation& info,
                               const LocalItemInformation& local);
    virtual void FinishScale(ScaleInformation& /*info*/) {}
    // Every negative component made positive; remembers which of x and y were negative.
    virtual Vector3 PreventNegativeScale(const Vector3& newScale, ScaleInformation& info);
    // A component that would be zero is held at 0.001, and the record's change grows by as much.
    virtual Vector3 PreventZeroScale(const Vector3& newScale, ScaleInformation& info);
    virtual void CancelDragging(GeneralModifierInformation& info) = 0;
    // Whether the finished drag changed the item, so that it is an undo step; a routing item's target
    // answers whether the route took the edit.
    virtual bool TransformationApplied() const { return true; }
    // A pipe being turned about one of its ends shows its angle to the reference line (degrees); none
    // hides it for a while; the end of the turn takes it away.
    virtual void ShowRotationAngle(std::optional<float> /*angle*/) {}
    virtual void EndRotationAngle() {}
    // A pipe's target: true, and the preview its piping system keeps of the pipe while it is edited (none
    // before the first step).
    virtual bool TurnsAPipe() const { return false; }
    virtual routing::RoutingPreviewSection* PreviewSection() const { return nullptr; }

    Vector3 PreventZeroAndNegativeScale(const Vector3& newScale, ScaleInformation& info) {
        return PreventNegativeScale(PreventZeroScale(newScale, info), info);
    }
    void StartItemTransform();
    void StartLocalTransformation(LocalItemInformation& local, const ModifiableShape& shape);

    engine::Transform& ItemTransform() const { return *_itemTransform; }
    Vector3 ItemStartPosition;

protected:
    // The sketch cursor's snap point; the origin without a sketch.
    Vector3 CursorSnapPosition() const;
    // The normal of the surface under the cursor; up without a sketch.
    Vector3 CursorSnapNormal() const;
    void RequestScreenUpdate() const;
    // The generic movement snapping measured from `from`: the side of the item facing the handle lands on
    // the snap point projected onto the drag.
    Vector3 SnapMovementFrom(const Vector3& from, GeneralModifierInformation& info) const;
    // The generic scale snapping along the line through `through`.
    Vector3 SnapScaleThrough(const Vector3& through, ScaleInformation& info) const;
    // The new scale from the start scale and the bounds grown by the record's change on the handle's side.
    static Vector3 GrownScale(const Vector3& startScale, const ScaleInformation& info);
    // -1 when the change points against the handle (or is zero along it), else +1; turned once more for a
    // handle on the negative side.
    static float PullSign(const Vector3& change, const ScaleInformation& info);
    // A world-axis turn about `center`: by d.z unless zero, else d.y unless zero, else d.x.
    void RotateAboutWorldAxis(const Vector3& center, const Vector3& delta);

    Quaternion _itemStartingRotation = Quaternion::identity;
    Vector3 _itemStartingScale = Vector3::one;
    bool _negativeX = false;
    bool _negativeY = false;

private:
    engine::Transform* _itemTransform;
    IModifierEnvironment* _environment;
};

// Boxes, cubes and slabs: moved with snapping to the handle side, turned about their own axes, sized per
// axis with the face opposite an x handle fixed; at the end of a turn or a sizing the shape is rebuilt.
class GenericModificationBehaviour : public SketchModifierTarget {
public:
    GenericModificationBehaviour(ModifiableShape shape, engine::Transform& itemTransform,
                                 IModifierEnvironment* environment);

    void StartTransformation() override;
    void Move(MovementInformation& info) override;
    Vector3 ProcessMovementSnapping(GeneralModifierInformation& info) override;
    void MoveDelta(const Vector3& delta) override;
    void Rotate(RotationInformation& info) override { RotateDelta(info.Delta); }
    void RotateDelta(const Vector3& delta) override;
    void FinishRotate(GeneralModifierInformation& info) override;
    void Scale(ScaleInformation& info) override;
    Vector3 ProcessScaleSnapping(ScaleInformation& info) override;
    void ScaleDelta(const Vector3& newScale, ScaleInformation& info) override;
    void FinishScale(ScaleInformation& info) override;
    void CancelDragging(GeneralModifierInformation& info) override;

    virtual Vector3 CalculateNewScale(ScaleInformation& info);
    const ModifiableShape& Shape() const { return _shape; }
    const LocalItemInformation& LocalInformation() const { return _localInformation; }

protected:
    // Moves the item by half the change along the handle's world direction, towards the pull.
    void MoveRotatedOffset(ScaleInformation& info);
    engine::Transform& Render() const { return *_shape.Transform; }

    ModifiableShape _shape;
    LocalItemInformation _localInformation;
};

// Lying equipment: the length on x, the diameter equally on y and z.
class CylinderModificationBehaviour final : public GenericModificationBehaviour {
public:
    using GenericModificationBehaviour::GenericModificationBehaviour;
    void Scale(ScaleInformation& info) override;
};

// Lengthens a steel member only: a column with the vertical part of the drag, a brace with the part along
// its own x axis; the item moves by half the change towards the dragged end. It also swaps the member's
// profile outline.
class SteelModificationBehaviour final : public GenericModificationBehaviour,
                                         public items::ISteelModificationBehaviour {
public:
    SteelModificationBehaviour(items::SteelHebRenderInformation& info, engine::Transform& itemTransform,
                               items::SketchItemType type, IModifierEnvironment* environment);
    Vector3 CalculateNewScale(ScaleInformation& info) override;
    void ScaleDelta(const Vector3& newScale, ScaleInformation& info) override;
    // The solid's outline becomes the profile's; its length, rotation and position stay.
    void ChangeVertices(items::SteelProfiles profile) override;
    items::SteelHebRenderInformation& RenderInformation() const { return *_info; }

private:
    items::SteelHebRenderInformation* _info;
    items::SteelHEB _steelType;
    items::SketchItemType _itemType;
};

// Standing equipment: the vertical part of the drag sets the height (the cylinder's own x, turned upright),
// the horizontal x part the diameter; only a height change moves the item.
class VerticalEquipmentModificationBehaviour final : public GenericModificationBehaviour {
public:
    using GenericModificationBehaviour::GenericModificationBehaviour;
    Vector3 CalculateNewScale(ScaleInformation& info) override;
    void ScaleDelta(const Vector3& newScale, ScaleInformation& info) override;
};

// Spheres: sized uniformly from the vertical component of a scaling, about a fixed centre.
class SphereModificationBehaviour : public GenericModificationBehaviour {
public:
    SphereModificationBehaviour(const ModifiableShape& shape, engine::Transform& itemTransform,
                                IModifierEnvironment* environment)
        : GenericModificationBehaviour(shape, itemTransform, environment),
          InnerSphereRenderInformation(shape.Transform) {}
    void ScaleDelta(const Vector3& newScale, ScaleInformation& info) override;

    // The render object of the sphere, the same one it sizes; nothing reads it.
    engine::Transform* InnerSphereRenderInformation;
};

class SphereMarkerModificationBehaviour final : public SphereModificationBehaviour {
public:
    using SphereModificationBehaviour::SphereModificationBehaviour;
};

// Items of several shapes (parametric symbols): moved and turned as a whole, never sized.
class CompositeModificationBehaviour : public SketchModifierTarget {
public:
    using SketchModifierTarget::SketchModifierTarget;
    void StartTransformation() override { StartItemTransform(); }
    void Move(MovementInformation& info) override;
    Vector3 ProcessMovementSnapping(GeneralModifierInformation& info) override;
    void MoveDelta(const Vector3& delta) override;
    void Rotate(RotationInformation& info) override { RotateDelta(info.Delta); }
    void RotateDelta(const Vector3& delta) override;
    void Scale(ScaleInformation& /*info*/) override {}
    Vector3 ProcessScaleSnapping(ScaleInformation& info) override { return info.Delta; }
    void ScaleDelta(const Vector3& /*newScale*/, ScaleInformation& /*info*/) override {}
    void CancelDragging(GeneralModifierInformation& info) override;
};

class ParametricSymbolModificationBehaviour final : public CompositeModificationBehaviour {
public:
    using CompositeModificationBehaviour::CompositeModificationBehaviour;
};

// Imported meshes: sized as a whole through the item's own scale (a pull past the opposite side mirrors
// the mesh) and turned about a world axis through the item; the mesh itself is never rebuilt.
class CustomObjModificationBehaviour final : public SketchModifierTarget {
public:
    using SketchModifierTarget::SketchModifierTarget;
    void StartTransformation() override { StartItemTransform(); }
    void Move(MovementInformation& info) override;
    Vector3 ProcessMovementSnapping(GeneralModifierInformation& info) override;
    void MoveDelta(const Vector3& delta) override;
    void Rotate(RotationInformation& info) override;
    void RotateDelta(const Vector3& delta) override;
    void Scale(ScaleInformation& info) override;
    Vector3 ProcessScaleSnapping(ScaleInformation& info) override;
    void ScaleDelta(const Vector3& newScale, ScaleInformation& info) override;
    void CancelDragging(GeneralModifierInformation& info) override;
    Vector3 CalculateNewScale(ScaleInformation& info);
    void ObjScalingOffset(const ScaleInformation& info);
};

// Containers move and turn with everything in them about the centre of their bounds; they never scale.
class SketchContainerModificationBehaviour : public SketchModifierTarget {
public:
    SketchContainerModificationBehaviour(engine::Transform& itemTransform, items::SketchItem& container,
                                         IModifierEnvironment* environment)
        : SketchModifierTarget(itemTransform, environment), _container(&container) {}
    void StartTransformation() override;
    void Move(MovementInformation& info) override;
    Vector3 ProcessMovementSnapping(GeneralModifierInformation& info) override;
    void MoveDelta(const Vector3& delta) override;
    void Rotate(RotationInformation& info) override { RotateDelta(info.Delta); }
    void RotateDelta(const Vector3& delta) override;
    void Scale(ScaleInformation& /*info*/) override {}
    // Not supported: containers do not scale.
    Vector3 ProcessScaleSnapping(ScaleInformation& info) override;
    void ScaleDelta(const Vector3& /*newScale*/, ScaleInformation& /*info*/) override {}
    void CancelDragging(GeneralModifierInformation& info) override;

protected:
    items::SketchItem& Container() const { return *_container; }

private:
    Vector3 _containerCenter;
    items::SketchItem* _container;
};

// Platforms: a pull on a side handle does not stretch anything, it lengthens or widens the grid (the
// columns re-laid, the slabs resized to the cells) with the side opposite the handle kept in place; the up
// handle makes every column longer, with the bottom kept and the slabs on the columns' tops. A platform
// turns about its own axes.
class PlatformModificationBehaviour final : public SketchContainerModificationBehaviour,
                                            public items::IPlatformModificationBehaviour {
public:
    PlatformModificationBehaviour(engine::Transform& itemTransform, items::SketchPlatform& platform,
                                  IModifierEnvironment* environment);

    int Columns() const;
    int Rows() const;
    void StartTransformation() override;
    void Scale(ScaleInformation& info) override;
    Vector3 ProcessScaleSnapping(ScaleInformation& info) override;
    // Re-lays the grid for the change (in the platform's own frame) and keeps the side opposite the handle.
    void ScaleDelta(const Vector3& change, ScaleInformation& info) override;
    void FinishScale(ScaleInformation& info) override;
    void RotateDelta(const Vector3& delta) override;
    void FinishRotate(GeneralModifierInformation& info) override;
    void CancelDragging(GeneralModifierInformation& info) override;

    void SetChildren(std::vector<items::SketchSteel*> columns, std::vector<items::SketchSlab*> slabs) override;
    void RealignColumnsRows(std::vector<items::SketchSteel*> columns, std::vector<items::SketchSlab*> slabs);
    // Writes the members' new sizes and places into their shapes.
    void FinishModification();
    static void FinishItemModification(const std::vector<items::SketchItem*>& items);
    // Every column takes the profile and shows it in its properties.
    void ChangeSteelProfiles(items::SteelProfiles profile) override;
    const std::vector<items::SketchSteel*>& ContainedColumns() const { return _containedColumns; }
    const std::vector<items::SketchSlab*>& ContainedSlabs() const { return _containedSlabs; }

private:
    items::SketchPlatform& Platform() const;

    float _startingColLength = 1.0F;
    float _startingRowLength = 1.0F;
    float _startingColumnLength = 1.0F;
    Bounds _startingColBounds;
    std::vector<items::SketchSteel*> _containedColumns;
    std::vector<items::SketchSlab*> _containedSlabs;
};

}  // namespace qzr::sketches::modifiers
