#pragma once

// Small pieces the sketch workspace shares: the total bounds of items as drawn, the handle directions of
// an edit mode and the lists they come from, the reading of numbers the user typed in the culture of the
// user interface, and the shape values of an item's render objects.

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "core/jobs/Routine.h"
#include "math/types/Bounds.h"
#include "math/types/Vector3.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/items/SketchUtils.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::engine {
class SceneObject;
}
namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::edit {

// Reads the attributes of the objects (source Default, changeable values supplemented, custom ones with
// `includeCustomAttributes`) as a job of `jobs` and hands them over once read; at once with none when
// there is no job executor or no object.
core::Routine ReadAttributesCoroutine(core::ExecutionController* jobs,
                                      std::vector<model::elements::ElementIdentifier> ids,
                                      bool includeCustomAttributes,
                                      std::function<void(attributes::LookupResult)> result);
// The sketch's own read of model attributes: source Default, changeable values supplemented, no custom ones.
core::Routine ReadAttributesRoutine(core::ExecutionController* jobs,
                                    std::vector<model::elements::ElementIdentifier> objects,
                                    std::function<void(attributes::LookupResult)> resultAction);

// The direction lists and shape conversions, which the item classes use too.
using items::SketchUtils;

// The bounds of every drawn solid on the object or below it, each solid's mesh placed by its world
// position and rotation and its local scale; handles below the object are left out. Zero size at the
// object's position when nothing is drawn.
math::types::Bounds CalculateTotalBounds(const engine::SceneObject& object);
// The first item's total bounds grown by every further item's; zero size at the origin for no items.
math::types::Bounds CalculateTotalBounds(const std::vector<items::SketchItem*>& items);

// The handle directions of a mode: the six of Move, Scale and Rotate, none for the other modes.
std::span<const math::types::Vector3> GetHandleDirection(items::SketchEditMode mode);

// A number as the user typed it in the culture of the user interface (its decimal and group separators),
// with every number style allowed; none when it is no number.
std::optional<double> TryParseWithUiCulture(std::string_view text);
// The same in the culture with the given separators.
std::optional<double> TryParseWithCulture(std::string_view text, std::string_view decimalSeparator,
                                          std::string_view groupSeparator);

}  // namespace qzr::sketches::edit
