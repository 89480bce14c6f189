#pragma once

#include <vector>

#include "core/messages/Event.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::model::render {

// What the 3D view's colour components need of the selection controller: the selected elements and the
// selection highlight colour. The selection controller registers itself under this interface in the
// service locator.
class ISelectionController {
public:
    virtual ~ISelectionController() = default;

    virtual std::vector<elements::ElementIdentifier> SelectedObjectIds() const = 0;
    // Whether at least one object is selected.
    virtual bool HasSelectedObject() const = 0;
    virtual math::types::Color HighlightColor() const = 0;
    virtual void SetHighlightColor(const math::types::Color& color) = 0;
    virtual math::types::Color DefaultHighlightColor() const = 0;
    virtual void ResetHighlightColor() = 0;
    virtual core::Event<>& OnSelectionChanged() = 0;
};

}  // namespace qzr::model::render
