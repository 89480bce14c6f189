#include "pid/view/SorviPidColorController.h"

#include <utility>

#include "core/logging/IDebugLogger.h"

namespace qzr::pid {

std::optional<DisplayStyle> SorviPidColorController::GetColor(
    const model::elements::ElementIdentifier& id) const {
    if (!IsEnabled()) {
        return std::nullopt;
    }
    const auto found = _colors.find(id);
    if (found == _colors.end()) {
        return std::nullopt;
    }
    return found->second;
}

void SorviPidColorController::ColorBy(std::string attribute, ColorMap colors) {
    core::Logger().Log("Coloring by CustomAttribute: " + attribute);
    _currentAttribute = std::move(attribute);
    _colors = std::move(colors);
    _colorsChanged.Invoke();
}

void SorviPidColorController::Reset() {
    if (!_currentAttribute) {
        return;
    }
    core::Logger().Log("Reset CustomAttribute color to default");
    _currentAttribute.reset();
    _colors.clear();
    _colorsChanged.Invoke();
}

}  // namespace qzr::pid
