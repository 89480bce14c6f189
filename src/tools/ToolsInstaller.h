#pragma once

// Creates the measuring tools' services (measurements, points of interest) and the isolation-plan server's
// client, and registers them in the instance locator; a loaded configuration's view-cube labels become the
// measuring axis labels.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/services/Registrations.h"
#include "tools/analysis/LineTracking.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"
#include "tools/measuring/MeasureNode.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::attributes {
class ChangeableAttributeRepository;
}
namespace qzr::core {
class ExecutionController;
struct CoreInstallation;
}  // namespace qzr::core
namespace qzr::engine {
class SceneObject;
}
namespace qzr::model {
class ModelFilePathProvider;
class OctreeRepository;
class ProjectInfoRepository;
}  // namespace qzr::model
namespace qzr::model::elements {
class ElementStorage;
}
namespace qzr::model::render {
class MeshController;
}
namespace qzr::platform {
class IFileDownloaderFactory;
class IVrDisplay;
}  // namespace qzr::platform
namespace qzr::interaction {
class CameraFittingController;
class DoubleClickController;
class HotkeyController;
class IMainCameraInterface;
struct LoadedModelServices;
class RaycastManager;
class Selection;
}  // namespace qzr::interaction
namespace qzr::trees {
class TreeManager;
}

namespace qzr::tools {

class MeasureController;
class IsolationPlanManager;
class LineTrackingController;
class GpsController;
class AvatarController;
class AvatarInputController;
class TwoDToThreeDController;
class TwoDThreeDMappingMeasureController;
class TwoDToThreeDMapper;
namespace animation {
class AnimationPersistenceManager;
}
namespace spraying {
class SprayingController;
}
namespace vr {
class VrController;
}
namespace zuviveroruziz {
class Controller;
}

struct ToolsInstallation {
    // The job executor of the run, which the tools' downloads, calculations and routines use.
    core::ExecutionController* Executor = nullptr;
    // The user object tree, where the tools' objects (measurements, animations, sprayings) are kept; held
    // weakly, since the tree goes with its own installation.
    std::weak_ptr<trees::TreeManager> Tree;
    std::shared_ptr<MeasureController> Measuring;
    std::shared_ptr<PointOfInterestController> PointsOfInterest;
    std::shared_ptr<IsolationPlanManager> IsolationPlans;
    // Components of the loaded model's management object (they register themselves as they start).
    LineTrackingController* LineTracking = nullptr;
    GpsController* Gps = nullptr;
    // The spray mode, once the model is loaded.
    spraying::SprayingController* Spraying = nullptr;
    std::shared_ptr<attributes::ChangeableAttributeRepository> SprayingAttributes;

    ProjectionSphereController* ProjectionSpheres = nullptr;
    // The walk mode's avatars and the input that moves the focused one (components of the management object).
    AvatarController* Avatars = nullptr;
    AvatarInputController* AvatarInput = nullptr;
    // The site cameras of the package and their service's client (a component of the management object).
    zuviveroruziz::Controller* SiteCameras = nullptr;
    std::shared_ptr<TwoDToThreeDController> Mapping;
    std::shared_ptr<TwoDThreeDMappingMeasureController> MappingPoints;
    // Computes and shows the mappings' projections.
    std::unique_ptr<TwoDToThreeDMapper> Mapper;
    // The open animation and the routines that play it.
    std::shared_ptr<animation::AnimationPersistenceManager> Animations;
    // What InstallTools and the additions below registered (services, object types of the user tree,
    // templates, the subscription that names the measuring axes after the settings' view-cube text),
    // undone newest first; last, so that it goes before the services.
    core::Registrations Registered;

    ToolsInstallation();
    ToolsInstallation(ToolsInstallation&&) noexcept;
    ToolsInstallation& operator=(ToolsInstallation&&) noexcept;
    ~ToolsInstallation();
    void Uninstall();
};

// The tools queue their jobs on `executor`, which outlives the installation, and keep their objects in the
// user object tree `tree` while it lives. `camera` is the main camera
// (or none) that the measuring reads and measurement views put back; it outlives the installation. A
// point of interest viewed is selected in `selection` (none: nowhere), and a 3D point is flown to by
// `fitting` (none: not at all).
ToolsInstallation InstallTools(core::ExecutionController& executor, std::weak_ptr<trees::TreeManager> tree,
                               interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                               interaction::CameraFittingController* fitting);

// The projection spheres' services, each found in the instance locator when it is used.
ProjectionSphereController::Services ProgramProjectionSphereServices();

// Where the measure points snap, each found in the instance locator when it is used.
MeasureRaycasting ProgramMeasureRaycasting();
// Where the 2D-to-3D mappings' drawings, documents and pictures come from, as the running program
// registers them: each getter looks its repository up when asked (they come with the model).
MappingSources RegisteredMappingSources();

// The points of interest's services, each found in the instance locator when it is used.
PointOfInterestController::Services ProgramPointOfInterestServices();

// The loaded model's elements, part octree and mesh controller as line tracking reads them, each found in
// the instance locator when it is read.
ModelLineTrackingCircles::Model ProgramLineTrackingModel();

// Once the model is loaded, on `management`: line tracking (over the model's procedural shapes, from the
// selection) and the jump to the GPS position (the gpsd daemon on this machine); both move `camera`.
void AddAnalysisComponents(ToolsInstallation& installation, engine::SceneObject& management,
                           interaction::IMainCameraInterface* camera, interaction::Selection* selection);

// What the spray mode paints on: the loaded model's elements, its part octree, the meshes the view loaded
// (and through it the mesh repository) and its project info (the conversion date a saved spraying
// belongs to).
struct SprayingModel {
    std::shared_ptr<model::elements::ElementStorage> Elements;
    std::shared_ptr<const model::OctreeRepository> Octree;
    model::render::MeshController* MeshController = nullptr;
    std::shared_ptr<const model::ProjectInfoRepository> ProjectInfo;
};

// Once the model is loaded, on `management`: the spray mode's controller (the spraying component and the
// spray can), registered in the instance locator, and the spraying objects of the user tree. Painting
// selects in `selection` and clips through the clipping controller; the camera is `camera`, fitted by
// `fitting` (none: not fitted); while it paints, the 3D view's `doubleClicks` (none: no such view) are
// suppressed. Each outlives the controller.
void AddSprayingComponents(ToolsInstallation& installation, engine::SceneObject& management,
                           const SprayingModel& model, interaction::IMainCameraInterface* camera,
                           interaction::Selection* selection, interaction::CameraFittingController* fitting,
                           interaction::DoubleClickController* doubleClicks);

// The VR mode switch for the whole run, on an object of its own, over the device's VR display; the
// hotkeys take its Escape binding while VR is on. Beside it the VR input module points from `camera`, and
// while VR is on the pointer with its menus stands on the camera's object. The pointer hits the model
// through `model`'s raycasts; the menus run their jobs on the executor and read the GUI state of the core
// installation `core` answers when they act (none while no package is open: they do nothing then).
vr::VrController* AddVrController(std::shared_ptr<platform::IVrDisplay> display,
                                  interaction::HotkeyController* hotkeys,
                                  interaction::IMainCameraInterface* camera,
                                  const interaction::LoadedModelServices& model,
                                  std::function<const core::CoreInstallation*()> core);

// Once the model is loaded, on `management`: the projection spheres of its panoramas and mapped pictures,
// entered with `camera`, searched through `raycasts`, giving the selection of before a pick back to
// `selection` (each may be none).
void AddProjectionSpheres(ToolsInstallation& installation, engine::SceneObject& management,
                          interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                          interaction::RaycastManager* raycasts);
// Once the model is loaded and its projection spheres are there, on `management`: the site-camera client,
// which reads the package's site-camera file through `paths`, makes a sphere for each camera and asks the
// service through `downloaders`; its login dialog is the authentication manager's.
void AddSiteCameras(ToolsInstallation& installation, engine::SceneObject& management,
                    std::shared_ptr<const model::ModelFilePathProvider> paths,
                    std::shared_ptr<platform::IFileDownloaderFactory> downloaders);
// Once the model is loaded: the PDF drawings its package lays as textured planes, tiles under an object
// of their own, downloaded on the installation's executor.
void AddTexturedPlanes(const ToolsInstallation& installation);

// Once the model is loaded, on `management`: the avatars that the avatar list places (their ground found
// through `raycasts`, a dropped one selected in `selection`) and the input that walk mode moves the focused
// one with; `camera` turns pointer positions into rays. All outlive the components.
void AddWalkingComponents(ToolsInstallation& installation, engine::SceneObject& management,
                          interaction::IMainCameraInterface* camera, interaction::RaycastManager* raycasts,
                          interaction::Selection* selection);

}  // namespace qzr::tools
