#pragma once

// What the sketch views and their workspace share: the responsive redraw and the error box.

#include <string>

#include "core/services/InstanceLocator.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::sketches::detail {

inline void Redraw() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

inline void ShowError(const std::string& text) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

}  // namespace qzr::sketches::detail
