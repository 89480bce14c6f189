#pragma once

// The centre of gravity in the running program: the controller and the report export with their
// collaborators, the menu command ExportCOG, and a layer over the 3D view that follows the frame: it stands
// a cone in the scene at each centre (the template "Prefabs/CenterOfGravityCones") and hands the markers'
// labels to the program's 3D comment labels.

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Vector3.h"
#include "shell/ui/ViewOverlay.h"
#include "tools/cog/COGExporter.h"
#include "tools/cog/CenterOfGravityController.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction {
class CameraFittingController;
}
namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::shell {
class CommandTable;
}

namespace qzr::tools {

class IMarkerLabels;

// What the layer works with: the mode's and the report's collaborators, the loaded model's 3D elements
// (watched for shown and hidden ones; none before a model is loaded), the settings' load states (none
// without settings) and the GUI state that holds the mode's key.
struct CenterOfGravityLayerServices {
    CenterOfGravityEnvironment Environment;
    COGExportUserInterface ExportInterface;
    std::function<std::shared_ptr<model::elements::ElementStorage>()> ThreeDElements;
    std::function<std::optional<std::vector<COGAttributeConfig>>()> LoadStates;
    std::function<core::GuiStateHandler*()> GuiState;
};

class CenterOfGravityLayer : public shell::ViewOverlay {
    Q_OBJECT
public:
    // `labels` (or none) shows the markers' labels; its command ExportCOG is a row of `commands`. Both
    // outlive the layer.
    CenterOfGravityLayer(engine::EngineView& view, CenterOfGravityLayerServices services,
                         IMarkerLabels* labels, shell::CommandTable& commands);

    static constexpr const char* MarkerTemplatePath = "Prefabs/CenterOfGravityCones";
    // The cone of a marker: its tip at the object's origin, the base above; a renderer among its children
    // takes the marker's colour, and a collider.
    static void RegisterMarkerTemplate();
    // The scene cones of the two markers, or null while a marker is not placed.
    engine::SceneObject* TotalCone() const { return _centerOfGravityCone.Get(); }
    engine::SceneObject* ApproximatedCone() const { return _approximatedCogCone.Get(); }
    ~CenterOfGravityLayer() override;

    CenterOfGravityController& Controller() { return *_controller; }
    COGExporter& Exporter() { return *_exporter; }

protected:
    void FollowFrame() override;

private:
    void AttachToModel();
    void PlaceMarkers();

    IMarkerLabels* _labels = nullptr;
    shell::CommandTable& _commands;
    std::function<std::shared_ptr<model::elements::ElementStorage>()> _threeDElements;
    std::function<core::GuiStateHandler*()> _guiState;
    engine::Ref<engine::SceneObject> _centerOfGravityCone;
    engine::Ref<engine::SceneObject> _approximatedCogCone;
    std::uint64_t _placedRevision = 0;
    std::unique_ptr<CenterOfGravityController> _controller;
    std::unique_ptr<COGExporter> _exporter;
    // The 3D element storage watched for shown and hidden elements.
    std::shared_ptr<model::elements::ElementStorage> _watchedStorage;
    std::uint64_t _propertyToken = 0;
    // Set on the thread that showed or hid an element.
    std::shared_ptr<std::atomic<bool>> _shownChanged = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t _settingsToken = 0;
};

// Makes the layer over `view` and the command ExportCOG; `fitting` (or none) fits the camera to the model
// after each calculation and outlives the layer; the calculations and attribute reads run on the executor
// `executor` answers (none: nothing is calculated). (Defined with the other window parts' installers in
// ToolsUiInstaller.cpp.)
CenterOfGravityLayer* InstallCenterOfGravity(engine::EngineView& view,
                                             interaction::CameraFittingController* fitting,
                                             IMarkerLabels* labels, shell::CommandTable& commands,
                                             std::function<core::ExecutionController*()> executor);

}  // namespace qzr::tools
