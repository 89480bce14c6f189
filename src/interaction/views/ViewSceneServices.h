#pragma once

// What saved views read from the scene and put back into it: the element registry, the aspects, the
// highlight, the day-night cycle and the GUI state of the open model, the localised terms and the save
// dialog of the window. They come and go with the model and the window: each getter gives the one there
// is when asked, none before or after. The interaction's installer makes the registered ones
// (RegisteredViewSceneServices).

#include <functional>

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::model::render {
class BackgroundColorController;
class DayNightCycle;
}  // namespace qzr::model::render
namespace qzr::platform {
class ITermLocalizer;
}

namespace qzr::interaction::views {

class IViewSaveDialog;

struct ViewSceneServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<model::meshes::AspectController*()> Aspects;
    std::function<model::render::BackgroundColorController*()> Highlight;
    std::function<model::render::DayNightCycle*()> DayNight;
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<const platform::ITermLocalizer*()> Localizer;
    std::function<IViewSaveDialog*()> SaveDialog;

    // What a getter gives, or none when it is not set.
    template <typename T>
    static T* Ask(const std::function<T*()>& getter) {
        return getter ? getter() : nullptr;
    }
};

}  // namespace qzr::interaction::views
