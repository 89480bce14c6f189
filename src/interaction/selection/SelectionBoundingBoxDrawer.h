#pragma once

// Draws a wire box round each selected model element over the rendered 3D view, in the selection's
// highlight colour, after the main camera has rendered.

#include <memory>
#include <unordered_map>

#include "interaction/selection/BoundingBoxDrawer.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::interaction {

class SelectionBoundingBoxDrawer final : public views::BoundingBoxDrawer {
public:
    using BoundingBoxDrawer::BoundingBoxDrawer;

    std::unordered_map<model::elements::ElementIdentifier, math::types::Bounds> BoundsToRender;

    math::types::Color LineColor() const override;
    base::Generator<math::types::Bounds> Bounds() const override;
};

}  // namespace qzr::interaction
