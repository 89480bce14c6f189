#pragma once

// The built-in valve symbol: a bow tie of two triangles meeting at its centre, `Width` wide and `Height`
// high before it is scaled to the sheet. Valves turn and can be put into routing lines.

#include <functional>
#include <memory>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"

namespace qzr::pid::sketch {

class ValveItem final : public BaseSketchItem {
public:
    float Width = 9.0F;
    float Height = 5.0F;

    ValveItem() { Type = SketchItemType::Valve; }
    bool IsAddableToRouting() const override { return true; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
};

class ValveFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;
    // Builds the bow tie once, while the item has no vertices: its user points from the upper left corner
    // across to the lower right, up the right edge, across to the lower left and up the left edge, scaled by
    // the sheet's drawing factor over the item's.
    static void InitializeVertices(ValveItem& item, float viewDrawingFactor);

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::sketch
