#pragma once

#include "sketches/modifiers/SketchItemRotator.h"

namespace qzr::sketches::modifiers {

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

}  // namespace qzr::sketches::modifiers
