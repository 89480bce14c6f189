/*
 * Supplies the base drawer with the installed selection's highlight colour and the stored boxes.
 */
#include "interaction/selection/SelectionBoundingBoxDrawer.h"

#include "interaction/selection/SelectionController.h"

namespace qzr::interaction {

math::types::Color SelectionBoundingBoxDrawer::LineColor() const {
    return SelectionController::HighlightColor();
}

// Walks the map lazily, so BoundsToRender must not change mid-iteration.
base::Generator<math::types::Bounds> SelectionBoundingBoxDrawer::Bounds() const {
    for (const auto& [id, box] : BoundsToRender) {
        co_yield box;
    }
}

}  // namespace qzr::interaction
