#pragma once

// What the handle and modification behaviours of routing items share.

#include <cmath>

#include "math/types/Vector3.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"

namespace qzr::sketches::sketchrouting::detail {

using math::types::Vector3;

inline bool SamePoint(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) < 0.0001F && std::fabs(a.y - b.y) < 0.0001F && std::fabs(a.z - b.z) < 0.0001F;
}

// Valves and symbol fittings have a roll of their own about their pipe.
inline bool RollsAboutItsPipe(const SketchRoutingElementBase& item) {
    const auto* node = dynamic_cast<const piping::PipingNode*>(item.DataElement());
    return node != nullptr && !item.IsPreviewItem() &&
           (node->NodeType() == piping::PipingNodeType::Valve ||
            node->NodeType() == piping::PipingNodeType::ParametricSymbol);
}

}  // namespace qzr::sketches::sketchrouting::detail

namespace qzr::sketches::sketchrouting {

// The names the behaviours' sources use.
using items::SketchItem;
using items::SketchItemType;
using math::types::Vector3;
using T = SketchItemType;
using detail::RollsAboutItsPipe;
using detail::SamePoint;

}  // namespace qzr::sketches::sketchrouting
