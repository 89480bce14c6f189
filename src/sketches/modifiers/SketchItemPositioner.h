#pragma once

#include <optional>

#include "sketches/modifiers/SketchItemModifier.h"

namespace qzr::sketches::modifiers {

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

}  // namespace qzr::sketches::modifiers
