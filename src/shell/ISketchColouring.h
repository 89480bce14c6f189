#pragma once

// What the colour panel of the 3D sketch asks of it: the items controller of the current sketch view
// (colours and opacity of its selected items, every colour reset). The item the sketch selection
// message names is in SketchItemSelectionChangeData.h.

#include <memory>
#include <optional>

#include "math/types/Color.h"
#include "shell/SketchItemSelectionChangeData.h"

namespace qzr::shell {

class ISketchItemsController {
public:
    virtual ~ISketchItemsController() = default;
    // Act on the selected items of the view; with none selected they change nothing. Only final changes
    // (preview false) are undo steps.
    virtual void ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                             bool preview) = 0;
    virtual void ChangeOpacity(float opacity, bool preview) = 0;
    virtual void ResetAllColors() = 0;
};

// The 3D sketch controller, registered by the sketch mode.
class ISketchController {
public:
    virtual ~ISketchController() = default;
    // The items controller of the current sketch view; none without one.
    virtual ISketchItemsController* CurrentItemsController() = 0;
};

}  // namespace qzr::shell
