#pragma once

// A named layer of a sheet's sketch: a sketch item whose scene object holds the items drawn on it. Its
// colour is the colour of every item on it.

#include <memory>

#include "pid/sketch/BaseSketchItem.h"

namespace qzr::pid::sketch {

class SorviPidLayerItem final : public BaseSketchItem {
public:
    bool IsActive = false;

    SorviPidLayerItem() { Type = SketchItemType::SorviPidLayer; }
    bool IsAddableToRouting() const override { return false; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    std::vector<SvgElement> ToSvgElement(float) const override { return {}; }
    // The colour its name is shown in: white for a black layer.
    math::types::Color LabelColor() const {
        return Color.r == 0 && Color.g == 0 && Color.b == 0 ? math::types::Color(1, 1, 1, Color.a) : Color;
    }
};

}  // namespace qzr::pid::sketch
