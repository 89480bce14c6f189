#pragma once

// What the owners of the clipping modes work with, made by InstallClipping and handed to each: the
// shaders' clipping, which outlives them, and getters of what comes and goes with the model and the
// window (each gives none while it is not there).

#include <functional>
#include <string>

#include "core/state/ConfigKey.h"
#include "core/text/Value.h"
#include "engine/scene/Ref.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model {
class OctreeRepository;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::render {
class GraphicsClipping;
}
namespace qzr::platform {
class IMessageBoxService;
class ITermLocalizer;
}  // namespace qzr::platform

namespace qzr::interaction::clipping {

class GridMeasurementController;
class IDraggableVolume;
class SorviClippingManager;
class VolumeClippingManager;

struct ClippingServices {
    model::render::GraphicsClipping& Graphics;
    // The GUI state store, which the menu follows: the owners' flags go there.
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<const model::OctreeRepository*()> Octree;
    std::function<platform::IMessageBoxService*()> Boxes;
    // A further box whose handles the handle dragger drags too (the package's volume).
    std::function<IDraggableVolume*()> FurtherBox;
    // The localisation table the owners' texts come from.
    std::function<const platform::ITermLocalizer*()> Localizer;

    // Writes `value` under `key` to the GUI state store, if there is one.
    void Publish(core::ConfigKey key, core::Value value) const;
    // The text of `key` in the localisation table; `fallback`, the English text, while there is none.
    std::string Localized(const char* key, const char* fallback) const;
};

// The owners of the clipping modes of the loaded model, which the clipping controller forwards to; the
// drawer shows and the handle dragger drags the box and the grid. Each reads none once it is gone.
struct ClippingOwners {
    engine::Ref<SorviClippingManager> Sorvi;
    engine::Ref<VolumeClippingManager> Volume;
    engine::Ref<GridMeasurementController> Grid;
};

}  // namespace qzr::interaction::clipping
