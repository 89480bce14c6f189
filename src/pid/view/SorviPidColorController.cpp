#include "pid/view/SorviPidColorController.h"

#include <utility>

#include "core/services/InstanceLocator.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {

SorviPidColorController::SorviPidColorController(std::shared_ptr<attributes::CustomAttributeStore> store,
                                                 std::weak_ptr<SorviPidRepository> sheets)
    : AbstractColorController(attributes::AttributeSource::SorviPid, std::move(store)),
      _sheets(std::move(sheets)) {
    BuildOptions();
}

std::optional<DisplayStyle> SorviPidColorController::GetColor(
    const model::elements::ElementIdentifier& id) const {
    const auto style = GetStyle(id);
    if (!style) {
        return std::nullopt;
    }
    return DisplayStyle(style->Color, style->LineWidthFactor);
}

void SorviPidColorController::UpdateColors(bool) {
    if (const auto sheets = _sheets.lock()) {
        sheets->UpdateStyles();
    }
    _colorsChanged.Invoke();
}

}  // namespace qzr::pid
