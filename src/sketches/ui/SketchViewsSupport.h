#pragma once

// What the sketch views and their workspace share: the responsive redraw.

#include "model/render/RenderController.h"

namespace qzr::sketches::detail {

inline void Redraw() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace qzr::sketches::detail
