#pragma once

// The one service of the measuring tools in the 3D view: owns every measurement in creation order, knows
// the one being edited, makes distance chains and point measurements with their handles, holds the axis
// labels of the coordinate labels, and turns the measuring settings of the GUI state (mode, axis locks,
// keeping the snap object) into the state of every node.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "math/types/Vector3.h"
#include "shell/overlays/LineOverlays.h"
#include "tools/measuring/MeasureNode.h"
#include "tools/measuring/Measurements.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::tools {

// Where the camera stands and looks, in scene coordinates.
struct MeasureCameraPose {
    math::types::Vector3 Position;
    math::types::Vector3 Forward{0.0F, 0.0F, 1.0F};
    math::types::Vector3 Right{1.0F, 0.0F, 0.0F};
};

class MeasureController {
public:
    // Follows the GUI state store and registers in the instance locator.
    // Measures in the picture of `camera` (none: of the scene's main camera); its points snap through
    // `raycasting`.
    MeasureController(interaction::IMainCameraInterface* camera, MeasureRaycasting raycasting);
    virtual ~MeasureController();
    MeasureController(const MeasureController&) = delete;
    MeasureController& operator=(const MeasureController&) = delete;

    std::string LabelAxisX = "E";
    std::string LabelAxisY = "U";
    std::string LabelAxisZ = "N";

    std::shared_ptr<ChainedMeasurement> CreateChainedMeasurement();
    std::shared_ptr<DistanceMeasurement> CreateDistanceMeasurement();
    std::shared_ptr<DistanceMeasurement> CreateDistanceMeasurement(const std::shared_ptr<MeasureNode>& nodeA);
    std::shared_ptr<PointMeasurement> CreatePointMeasurement();
    std::shared_ptr<MeasureNode> CreatePointHandle();
    void DeleteMeasurement(const std::shared_ptr<IMeasurement>& measurement);
    void DeleteMeasurement(IMeasurement* measurement);
    const std::vector<std::shared_ptr<IMeasurement>>& GetMeasurements() const { return _measurements; }
    IMeasurement* ActiveMeasurement() const { return _activeMeasurement; }
    void SetActiveMeasurement(IMeasurement* measurement);
    void DefineAxisLabels(const std::string& concatenatedLabels);

    // Every node of every measurement, each once, in the order of the list.
    std::vector<std::shared_ptr<MeasureNode>> Nodes() const;
    // The camera of the 3D view by default; tests give their own.
    void SetCameraProvider(std::function<std::optional<MeasureCameraPose>()> provider) {
        _camera = std::move(provider);
    }
    std::optional<MeasureCameraPose> Camera() const;
    // The main camera the measuring was given (none in tests without one); measurement views put it back.
    interaction::IMainCameraInterface* MainCamera() const { return _mainCamera; }
    // Counts every change that alters what is drawn.
    std::uint64_t Revision() const { return _revision; }
    void Changed() { ++_revision; }

    bool LockAxisX() const { return _lockAxisX; }
    bool LockAxisY() const { return _lockAxisY; }
    bool LockAxisZ() const { return _lockAxisZ; }

protected:
    virtual math::types::Vector3 GetMeasurementOrigin() const;

private:
    void AttachAdditionalInformationResultView(MeasureNode& node);
    std::shared_ptr<DistanceMeasurement> CreateDistanceMeasurement(const std::shared_ptr<MeasureNode>& nodeA,
                                                                   const std::shared_ptr<MeasureNode>& nodeB);
    void ApplyNodeSettings(MeasureNode& node) const;
    void DeleteAllMeasurements();
    void GuiStateHandler_OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);
    math::types::Vector3 CameraRight() const;
    // Where the main camera stands, for the nodes' outlines (none without a main camera).
    shell::OverlayCameraSource LineCamera() const;
    template <typename F>
    void ForEachNode(F&& f);

    std::vector<std::shared_ptr<IMeasurement>> _measurements;
    bool _lockAxisX = false;
    bool _lockAxisY = false;
    bool _lockAxisZ = false;
    bool _keepActiveObjectInMeasureNodes = true;
    IMeasurement* _activeMeasurement = nullptr;
    interaction::IMainCameraInterface* _mainCamera;
    std::function<std::optional<MeasureCameraPose>()> _camera;
    MeasureRaycasting _raycasting;
    core::GuiStateHandler::ChangedEvent::Token _guiToken = 0;
    std::uint64_t _revision = 0;
};

}  // namespace qzr::tools
