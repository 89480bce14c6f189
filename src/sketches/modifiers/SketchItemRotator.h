#pragma once

#include <optional>

#include "sketches/modifiers/SketchItemPositioner.h"

namespace qzr::sketches::modifiers {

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

}  // namespace qzr::sketches::modifiers
