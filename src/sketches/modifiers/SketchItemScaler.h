#pragma once

#include "sketches/modifiers/SketchItemPositioner.h"

namespace qzr::sketches::modifiers {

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

// A scaler without additions.
class SketchItemExtruder : public SketchItemScaler {
protected:
    std::string ClassName() const override { return "SketchItemExtruder"; }
};

}  // namespace qzr::sketches::modifiers
