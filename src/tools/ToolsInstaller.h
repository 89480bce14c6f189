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
namespace qzr::interaction {
class CameraFittingController;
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
class AvatarController;
class AvatarInputController;
class TwoDToThreeDController;
namespace animation {
class AnimationPersistenceManager;
}

struct ToolsInstallation {
    std::shared_ptr<MeasureController> Measuring;
    std::shared_ptr<PointOfInterestController> PointsOfInterest;
    std::shared_ptr<IsolationPlanManager> IsolationPlans;
    // Components of the loaded model's management object (they register themselves as they start).
    LineTrackingController* LineTracking = nullptr;
    GpsController* Gps = nullptr;
    // The walk mode's avatars and the input that moves the focused one (components of the management object).
    AvatarController* Avatars = nullptr;
    AvatarInputController* AvatarInput = nullptr;
    std::shared_ptr<TwoDToThreeDController> Mapping;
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

// Once the model is loaded, on `management`: the avatars that the avatar list places (their ground found
// through `raycasts`, a dropped one selected in `selection`) and the input that walk mode moves the focused
// one with; `camera` turns pointer positions into rays. All outlive the components.
void AddWalkingComponents(ToolsInstallation& installation, engine::SceneObject& management,
                          interaction::IMainCameraInterface* camera, interaction::RaycastManager* raycasts,
                          interaction::Selection* selection);

}  // namespace qzr::tools
