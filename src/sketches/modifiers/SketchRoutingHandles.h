#pragma once

// The move and extrude handles of routing nodes and sections.

#include "sketches/modifiers/SketchItemPositioner.h"
#include "sketches/modifiers/SketchItemScaler.h"

namespace qzr::sketches::modifiers {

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
