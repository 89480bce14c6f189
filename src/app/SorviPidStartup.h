#pragma once

// The P&ID viewer in the running program: the sheet repository, the layer that holds the sheet views with
// its camera, the tab and viewer controllers, and what they need of the 3D side (gestures and the camera
// lock while a sheet is shown).

#include <memory>

namespace qzr::core {
class MessageManager;
}
namespace qzr::model {
class ModelFilePathProvider;
namespace elements {
class MasterElementStorage;
}  // namespace elements
}  // namespace qzr::model

namespace qzr::app {

// Registers the P&ID repository (which starts reading the sheet list) and adds the viewer's objects to
// the scene. The tab bar joins when the window announces it.
void AddSorviPidViewer(std::shared_ptr<const model::ModelFilePathProvider> paths,
                       std::shared_ptr<model::elements::MasterElementStorage> master,
                       core::MessageManager* messages);

}  // namespace qzr::app
