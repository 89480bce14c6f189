#pragma once

// The handles of a selected sketch item: the shared drag life cycle (the item's frame and the other
// handles hidden, the cursor told, the minimap hidden, Escape cancels) and the move, rotate, scale and
// extrude handles. A drag fills a modifier information record and hands it to the item's modifier target.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "math/types/Bounds.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/modifiers/ModifierInformation.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::sketches::items {
class SketchItem;
}
namespace qzr::sketches::routing {
class RoutingPreviewSection;
}

namespace qzr::sketches::modifiers {

class IModifierEnvironment;
class SketchModifierTarget;

enum class PointerButton : std::uint8_t { Left, Right, Middle };

// One pointer event of a drag on a handle, as the event layer sends it.
struct PointerDragEvent {
    Vector2 Position;
    PointerButton Button = PointerButton::Left;
};

// The point of the line through `start` along `direction` nearest to the ray; `start` when the ray runs
// parallel to the line or the direction is zero.
Vector3 ScreenToLineProjection(const math::types::Ray& ray, const Vector3& start, const Vector3& direction);

// A two-point guide line the handle drawer shows while a handle is dragged.
struct GuideLine {
    bool Enabled = false;
    std::array<Vector3, 2> Points{};
};

// Picked before the items (priority 5 against their 4), so that a handle inside an item's bounds is hit.
class SketchItemModifier : public engine::Component,
                           public interaction::ISelectionPriority,
                           public items::INonBoundingBoxedObject {
public:
    static constexpr std::uint32_t kSelectionPriority = 5;

    // The handle drawer calls it on each new handle.
    virtual void Initialise(items::SketchItem& item, const Vector3& direction);
    // What the handle works through: the sketch's environment and the item's modifier target.
    void Attach(IModifierEnvironment& environment, std::shared_ptr<SketchModifierTarget> target);
    // Called by the drawer every time it has placed the handle; `bounds` are the item's.
    virtual void HandleSpecialPositioning(Bounds& /*bounds*/, const Vector3& /*direction*/,
                                          const AxisAngle& /*axisAngle*/) {}
    // Whether the snap cursor may show for the hovered item (null: no item) while this handle is dragged.
    virtual bool CanSnapping(const items::SketchItem* hoveringItem) const;
    virtual void CancelDragging();
    // Gives the handle the look of its direction where its kind shows one; the handles of the other kinds
    // keep the plain handle colour.
    virtual void InitialiseHandleObject() {}

    // The event layer's drag calls.
    void OnBeginDrag(const PointerDragEvent& event);
    void OnDrag(const PointerDragEvent& event);
    void OnEndDrag(const PointerDragEvent& event);

    virtual Vector3 Direction() const = 0;
    virtual Vector3 HandleLookDirection() const { return Direction(); }
    virtual bool SupportsBackFaceCulling() const { return _supportsBackFaceCulling; }
    virtual void setSupportsBackFaceCulling(bool value) { _supportsBackFaceCulling = value; }
    std::uint32_t SelectionPriority() const override { return kSelectionPriority; }
    // Whether the handle is drawn now (not hidden for facing away or during another handle's drag).
    bool Shown() const;
    bool IsDragging() const { return _isDragging; }
    items::SketchItem* Item() const { return _item; }
    // A scene camera casts the pointer's rays; without one no drag changes the item.
    bool HasSceneCamera() const;
    items::SketchEditMode Mode = items::SketchEditMode::None;
    // Settings of the handle's template: whether the handle is kept from being destroyed and a free
    // priority value; nothing in the sketch reads them.
    bool IsDestructionProtected = false;
    std::uint32_t Priority = 0;
    // Gives the handle the look of an axis direction: the handle drawer colours the handle's box by the
    // direction's axis (the drawer's boxes take the place of a HandleDirectionSetter's axis pictures).
    void InitialiseHandleLook(const Vector3& direction);
    const std::optional<Vector3>& LookDirection() const { return _lookDirection; }
    const GeneralModifierInformation* ModInfo() const { return _modInfo.get(); }

protected:
    SketchItemModifier();
    void Update() override;
    virtual void OnBeginDragInternal(const PointerDragEvent& /*event*/) {}
    virtual void OnDragInternal(const PointerDragEvent& /*event*/) {}
    virtual void OnEndDragInternal(const PointerDragEvent& /*event*/) {}

    IModifierEnvironment* Environment() const { return _environment; }
    SketchModifierTarget* Target() const { return _target.get(); }
    bool HasRenderInformation() const;

    std::unique_ptr<GeneralModifierInformation> _modInfo;
    bool _isDragging = false;

private:
    items::SketchItem* _item = nullptr;
    IModifierEnvironment* _environment = nullptr;
    std::shared_ptr<SketchModifierTarget> _target;
    bool _supportsBackFaceCulling = true;
    std::optional<Vector3> _lookDirection;
};

// The move handle: slides the item along the handle's world axis; the base of the other drag handles.
class SketchItemPositioner : public SketchItemModifier {
public:
    void Initialise(items::SketchItem& item, const Vector3& direction) override;
    bool CanSnapping(const items::SketchItem* hoveringItem) const override;
    void CancelDragging() override;

    Vector3 Direction() const override { return _direction; }
    virtual Vector3 RotatedDirection() const { return _direction; }
    bool IsReverseDirection() const;
    // The pointer is within one and a half centimetres of the handle's current point on the screen.
    bool IsInGestureIgnoreArea() const;

    bool ShowDirectionLine = true;
    bool ShowPositionLine = true;
    GuideLine DirectionLine;
    GuideLine PositionLine;

protected:
    void Start() override;
    void Update() override;
    void OnBeginDragInternal(const PointerDragEvent& event) override;
    void OnDragInternal(const PointerDragEvent& event) override;
    void OnEndDragInternal(const PointerDragEvent& event) override;

    virtual std::string ClassName() const { return "SketchItemPositioner"; }
    virtual bool DecideSnapping() const;
    virtual void DrawPositionLine();
    virtual bool InitialiseDragging(const PointerDragEvent& event);
    virtual Vector3 CalculateProjectedDelta();
    virtual void RestoreSelection() {}
    virtual void MakeSnapshot();
    void HideAllSnapLines();
    // The camera ray through the last pointer position; none without a scene camera.
    std::optional<math::types::Ray> PointerRay() const;
    float ScreenDistanceToCurrentPoint() const;

    Vector3 _direction;
    Vector3 _startPosition;
    Vector3 _itemStartPosition;
    Vector2 _startScreenPoint;
    Vector2 _pointerPosition;
    Vector3 _currentPosition;
    Vector3 _currentPositionNormal;

private:
    void MoveStep();
    void FinishMoveAction();
};

// The rotate handle: the pointer's sweep about the handle's axis, on a plane through the item, turns the
// item; its absolute angle snaps to multiples of 45 degrees within 5 degrees of one.
class SketchItemRotator : public SketchItemPositioner {
public:
    // Half the width of the window about a multiple of 45 degrees that the angle snaps within.
    static constexpr float SnappingAngle = 5.0F;

    bool SupportsBackFaceCulling() const override { return false; }
    Vector3 RotatedDirection() const override;
    void HandleSpecialPositioning(Bounds& bounds, const Vector3& direction,
                                  const AxisAngle& axisAngle) override;
    bool CanSnapping(const items::SketchItem* /*hoveringItem*/) const override { return false; }

protected:
    std::string ClassName() const override { return "SketchItemRotator"; }
    void OnBeginDragInternal(const PointerDragEvent& event) override;
    void OnDragInternal(const PointerDragEvent& event) override;
    void OnEndDragInternal(const PointerDragEvent& event) override;
    bool DecideSnapping() const override { return !_onFirstDrag; }
    Vector3 CalculateProjectedDelta() override;
    virtual void InitializeRotationPlane();
    virtual void InitSnappingInfo();
    virtual float Snap(float angle) const;

    bool _onFirstDrag = false;
    math::types::ScenePlane _rotationPlane;
    Vector3 _startDirection;
    Vector3 _planeCenter;
    Vector3 _nullVector = Vector3::right;
    float _previousAngle = 0.0F;
    float _startAngle = 0.0F;
    std::vector<float> _snappingAngles;
    bool _canSnapping = false;

private:
    void InitDrag();
    // Where the pointer's ray meets the rotation plane; none when it runs parallel or the plane is behind.
    std::optional<Vector3> PlaneHit() const;
};

// The angle a pipe turned about one of its ends shows: the acute angle (0 to 90 degrees) between the pipe
// and its reference line, from the drag's angle and the pipe's angle when the drag began.
float ShownSectionAngle(float dragAngle, float startAngle);

// The rotate handle of a piping item: a fitting turned about its own axis, or a pipe turned about one of
// its end nodes on a guide plane through that node (with the pipe's live angle shown); with Ctrl held the
// plane and the angle hide and the pipe follows the cursor onto other elements.
class SketchPipingNodeRotator final : public SketchItemRotator {
public:
    // The pivot and the direction from it to the pipe's other end; `reference` is the angle's zero;
    // `neighbourDirection` is the direction of the first other pipe at the pivot, when it has one.
    void SetPivot(const Vector3& center, const Vector3& offset, const Vector3& reference,
                  std::optional<Vector3> neighbourDirection = std::nullopt);
    // The look of a turn about the neighbour pipe's axis (the x axis look) against a turn in the plane
    // of the two pipes (the y axis look).
    void FixHandleColor(const AxisAngle& axisAngle, const Vector3& neighbourDirection);
    bool HasPivot() const { return _hasPivot; }
    const Vector3& PivotOffset() const { return _offset; }
    const Vector3& PivotCentre() const { return _pivot; }
    // The flat guide plane shown while a pipe is turned; the drawer makes it.
    void setGuidePlane(engine::SceneObject* plane) { _plane = plane; }
    engine::SceneObject* GuidePlane() const { return _plane; }
    bool SnappingMode() const { return _snappingMode; }
    // The pipe turned (the item, when it is a pipe); none for a fitting.
    items::SketchItem* PipeSection() const;
    // The preview the piping system keeps of the pipe while it is edited; none without one.
    routing::RoutingPreviewSection* PreviewSection() const;
    // The pivot, the point of the rotation plane nearest to the preview's moving end, and the moving end;
    // updated every frame of a pipe's turn.
    std::array<Vector3, 3> ProjectionLine{};

    bool SupportsBackFaceCulling() const override { return false; }
    Vector3 RotatedDirection() const override { return _direction; }
    void HandleSpecialPositioning(Bounds& bounds, const Vector3& direction,
                                  const AxisAngle& axisAngle) override;
    bool CanSnapping(const items::SketchItem* hoveringItem) const override;
    void CancelDragging() override;
    // The look of its axis; at a pivot joining two pipes the look then tells the two turns apart.
    void InitialiseHandleObject() override { InitialiseHandleLook(Direction()); }

protected:
    std::string ClassName() const override { return "SketchPipingNodeRotator"; }
    void Update() override;
    void OnBeginDragInternal(const PointerDragEvent& event) override;
    void OnDragInternal(const PointerDragEvent& event) override;
    void OnEndDragInternal(const PointerDragEvent& event) override;
    bool DecideSnapping() const override;
    void InitializeRotationPlane() override;
    void InitSnappingInfo() override;
    // The guide plane through the pivot, three times the larger of the handle's distance and the pipe's
    // length across.
    void InitPlane();
    // The pipe's read-only "Angle" while it turns: shown at the drag's start, updated at every step (hidden
    // while Ctrl snaps), removed at the drop or a cancel.
    void AddAnglePropertyToSection();
    void UpdateItemRotateProperty();
    void RemoveAngleProperty();
    void UpdateProjectionLine();

private:
    void ShowPlane(bool shown);

    bool _hasPivot = false;
    Vector3 _pivot;
    Vector3 _offset;
    std::optional<Vector3> _neighbourDirection;
    engine::SceneObject* _plane = nullptr;
    bool _snappingMode = false;
};

// The scale handle: the pull along the item's own turned axis, in the item's frame, sizes the item.
class SketchItemScaler : public SketchItemPositioner {
public:
    Vector3 HandleLookDirection() const override { return _handleLookDirection; }
    Vector3 RotatedDirection() const override;
    void HandleSpecialPositioning(Bounds& bounds, const Vector3& direction,
                                  const AxisAngle& axisAngle) override;
    bool HasInitialOrientation() const { return _hasInitialOrientation; }
    // The handle's local rotation at its first placing; every later placing starts again from it.
    Quaternion initialRotation = Quaternion::identity;
    // Extra turned directions measured at every step; nothing fills it.
    std::vector<std::pair<Quaternion, Vector3>> RotationDirectionMap;

protected:
    std::string ClassName() const override { return "SketchItemScaler"; }
    void OnBeginDragInternal(const PointerDragEvent& event) override;
    void OnDragInternal(const PointerDragEvent& event) override;
    void OnEndDragInternal(const PointerDragEvent& event) override;
    Vector3 CalculateProjectedDelta() override;
    virtual Vector3 CalculateScalingProjectedDelta(const Quaternion& itemRotation,
                                                   const Vector3& direction) const;

private:
    void ScaleOperation();
    void FinishScaleOperation();

    bool _hasInitialOrientation = false;
    Vector3 _handleLookDirection;
};

// The move handle of a routing node. Its axis stays in the world frame. The drop is an undo step only when
// the route applied and kept the edit. While it is dragged, the snap cursor never shows over the node
// itself or over a routing element that has a preview, and over any other routing element it shows even
// near the handle. After the drop the handles of what was selected when the drag began (the node when
// nothing was) are made again, as a routing edit may replace the nodes and sections it touched.
class SketchRoutingNodePositioner final : public SketchItemPositioner {
public:
    bool CanSnapping(const items::SketchItem* hoveringItem) const override;
    // The look of its direction in the node's own frame, and the handle turned to point along it.
    void InitialiseHandleObject() override;

protected:
    std::string ClassName() const override { return "SketchRoutingNodePositioner"; }
    void OnBeginDragInternal(const PointerDragEvent& event) override;
    void MakeSnapshot() override;
    void RestoreSelection() override;

private:
    items::SketchItem* _selectedItem = nullptr;
    core::OwnerToken _selectedLifetime;
};

// The move handle of a routing section: as the node's, with the section's own handles made again after
// the drop.
class SketchRoutingSectionPositioner final : public SketchItemPositioner {
public:
    bool CanSnapping(const items::SketchItem* hoveringItem) const override;

protected:
    std::string ClassName() const override { return "SketchRoutingSectionPositioner"; }
    void MakeSnapshot() override;
    void RestoreSelection() override;
};

// A scaler without additions.
class SketchItemExtruder : public SketchItemScaler {
protected:
    std::string ClassName() const override { return "SketchItemExtruder"; }
};

// The extrude handle of a routing node: pulled along its world axis like a scale handle, each step hands
// the pull (world axes, from where the handle stood) to the node's modifier target as a scaling, which
// grows a new section from the node in the handle's direction; the drop applies it.
class SketchRoutingNodeExtruder : public SketchItemExtruder {
public:
    bool SupportsBackFaceCulling() const override { return false; }
    Vector3 RotatedDirection() const override { return Direction(); }
    Vector3 HandleLookDirection() const override { return Direction(); }
    // The handle stands where the drawer put it, unturned.
    void HandleSpecialPositioning(Bounds& /*bounds*/, const Vector3& /*direction*/,
                                  const AxisAngle& /*axisAngle*/) override {}
    // Never over the node itself or a routing element that is or has a preview; over any other piping
    // node or pipe always, even close to the handle; else as the move handle decides.
    bool CanSnapping(const items::SketchItem* hoveringItem) const override;

protected:
    std::string ClassName() const override { return "SketchRoutingNodeExtruder"; }
    Vector3 CalculateProjectedDelta() override;
    // An undo step only when the route took the extrusion.
    void MakeSnapshot() override;
    // The handles go, and those of what is selected after the drop (the new pipe when the route took it)
    // are made: the edit may have replaced the nodes and sections it touched.
    void RestoreSelection() override;
};

// The extrude handle of a piping node: the pull is measured from the node's centre, so the new pipe ends
// at the pointer's point on the handle's axis.
class SketchPipingNodeExtruder final : public SketchRoutingNodeExtruder {
public:
    // As the node's move handle: the look of its direction in the node's frame, pointing along it.
    void InitialiseHandleObject() override;

protected:
    std::string ClassName() const override { return "SketchPipingNodeExtruder"; }
    Vector3 CalculateProjectedDelta() override;
};

}  // namespace qzr::sketches::modifiers
