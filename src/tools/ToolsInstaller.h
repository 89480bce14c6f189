#pragma once

// Creates the measuring tools' services (measurements, points of interest) and the isolation-plan server's
// client, and registers them in the instance locator; a loaded configuration's view-cube labels become the
// measuring axis labels.

#include <cstdint>
#include <memory>
#include <optional>

namespace qzr::engine {
class SceneObject;
}
namespace qzr::platform {
class IVrDisplay;
}
namespace qzr::interaction {
class CameraFittingController;
class HotkeyController;
class IMainCameraInterface;
class RaycastManager;
class Selection;
}  // namespace qzr::interaction

namespace qzr::tools {

class MeasureController;
class PointOfInterestController;
class IsolationPlanManager;
class LineTrackingController;
class GpsController;
class TwoDToThreeDController;
class TwoDThreeDMappingMeasureController;
class TwoDToThreeDMapper;
class ProjectionSphereController;
namespace animation {
class AnimationPersistenceManager;
}
namespace vr {
class VrController;
}

struct ToolsInstallation {
    std::shared_ptr<MeasureController> Measuring;
    std::shared_ptr<PointOfInterestController> PointsOfInterest;
    std::shared_ptr<IsolationPlanManager> IsolationPlans;
    // Components of the loaded model's management object (they register themselves as they start).
    LineTrackingController* LineTracking = nullptr;
    GpsController* Gps = nullptr;
    ProjectionSphereController* ProjectionSpheres = nullptr;
    std::shared_ptr<TwoDToThreeDController> Mapping;
    std::shared_ptr<TwoDThreeDMappingMeasureController> MappingPoints;
    // Computes and shows the mappings' projections.
    std::unique_ptr<TwoDToThreeDMapper> Mapper;
    // The open animation and the routines that play it.
    std::shared_ptr<animation::AnimationPersistenceManager> Animations;
    // The settings' view-cube text names the measuring axes.
    std::optional<std::uint64_t> SettingsSubscription;

    ToolsInstallation();
    ToolsInstallation(ToolsInstallation&&) noexcept;
    ToolsInstallation& operator=(ToolsInstallation&&) noexcept;
    ~ToolsInstallation();
    void Uninstall();
};

// `camera` is the main camera (or none) that the measuring reads and measurement views put back; it
// outlives the installation. A point of interest viewed is selected in `selection` (none: nowhere), and a
// 3D point is flown to by `fitting` (none: not at all).
ToolsInstallation InstallTools(interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                               interaction::CameraFittingController* fitting);

// Once the model is loaded, on `management`: line tracking (over the model's procedural shapes, from the
// selection) and the jump to the GPS position (the gpsd daemon on this machine); both move `camera`.
void AddAnalysisComponents(ToolsInstallation& installation, engine::SceneObject& management,
                           interaction::IMainCameraInterface* camera, interaction::Selection* selection);

// The VR mode switch for the whole run, on an object of its own, over the device's VR display; the
// hotkeys take its Escape binding while VR is on. Beside it the VR input module points from `camera`, and
// while VR is on the pointer with its menus stands on the camera's object.
vr::VrController* AddVrController(std::shared_ptr<platform::IVrDisplay> display,
                                  interaction::HotkeyController* hotkeys,
                                  interaction::IMainCameraInterface* camera);

// Once the model is loaded, on `management`: the projection spheres of its panoramas and mapped pictures,
// entered with `camera`, searched through `raycasts`, giving the selection of before a pick back to
// `selection` (each may be none).
void AddProjectionSpheres(ToolsInstallation& installation, engine::SceneObject& management,
                          interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                          interaction::RaycastManager* raycasts);

}  // namespace qzr::tools
