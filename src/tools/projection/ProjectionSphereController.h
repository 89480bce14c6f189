#pragma once

// The one owner of the projection spheres of the loaded model: it makes the spheres of the package's
// 360-degree panoramas and of mapped pictures, keeps a history of the 20 spheres entered last, decides which
// single sphere is entered and flies the camera into it, shows and hides the spheres by the GUI state
// "ProjectionSphere" and by the visibility of a panorama's model element, gives every sphere one opacity,
// and finds the spheres that can see a clicked point of the model.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Generator.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/Selection.h"
#include "math/types/Ray.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "model/schema/PanoramaMessages.h"
#include "tools/projection/ProjectionSphere.h"

namespace qzr::core {
class GuiStateHandler;
struct GuiStateChangedEventArgs;
}  // namespace qzr::core
namespace qzr::engine {
class Material;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::interaction {
class HotkeyController;
class IMainCameraInterface;
class RaycastManager;
struct RayHitInfo;
}  // namespace qzr::interaction
namespace qzr::model::elements {
class ElementStorage;
class MasterElementStorage;
class ElementProperties;
struct ElementPropertyChangedEventArgs;
}  // namespace qzr::model::elements

namespace qzr::tools {

struct ProjectionSphereInfo {
    float Distance = 0.0F;
    float Quality = 0.0F;
    ProjectionSphere* Sphere = nullptr;
};

class ProjectionSphereController final : public engine::Component,
                                         public interaction::IProjectionSphereController {
public:
    static constexpr std::size_t _recentListLimit = 20;
    static constexpr float MoveDuration = 0.5F;
    static constexpr float MaximumSphereDistance = 20.0F;
    static constexpr std::size_t MaximumVisibleSpheres = 5;
    // The sphere mesh has radius 1; a sphere is drawn this large.
    static constexpr float SphereRadius = 0.5F;

    // `camera` is the 3D view's camera the spheres put at their centres, `selection` the selection they
    // give back after a pick, `raycasts` what the visibility search casts through; each may be none and
    // outlives the controller.
    // What else the controller works with; a getter gives none while its service is not there: the loaded
    // model's element storages (spheres of elements follow their shown state), the management object the
    // spheres stand under (none: the controller's own object), the hotkeys of an entered sphere, and the
    // GUI state that shows the sphere panel.
    struct Services {
        std::function<model::elements::MasterElementStorage*()> Elements;
        std::function<engine::SceneObject*()> ManagementObject;
        std::function<interaction::HotkeyController*()> Hotkeys;
        core::GuiStateHandler* GuiState = nullptr;
        // The texture registry the spheres' pictures live in, none once it has gone; each sphere keeps a
        // copy, since it may give its picture back after the controller went.
        std::function<model::render::TextureController*()> Textures;
    };

    ProjectionSphereController(interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                               interaction::RaycastManager* raycasts, Services services);
    ~ProjectionSphereController() override;

    static std::shared_ptr<engine::Material> SphereMaterial();
    static std::shared_ptr<engine::Material> ProjectionMaterial();

    bool ProjectionSpheresActivated = false;
    std::vector<ProjectionSphere*> RecentSpheres;
    core::Event<float> OnOpacityChanged;
    core::Event<ProjectionSphere*> OnActiveSphereChanged;

    ProjectionSphere* ActiveSphere() const { return _activeSphere; }
    const std::vector<ProjectionSphere*>& Spheres() const { return _spheres; }
    const std::unordered_set<model::elements::ElementIdentifier>& PreviousSelection() const {
        return _previousSelection;
    }
    interaction::IMainCameraInterface* Camera() const { return _camera; }
    interaction::Selection* Selection() const { return _selection.Get(); }
    // The texture registry's getter the spheres keep.
    const std::function<model::render::TextureController*()>& TextureSource() const {
        return _services.Textures;
    }
    float Opacity() const { return _opacity; }
    std::int32_t RecentSphereIndex() const { return _recentSphereIndex; }
    bool Moving() const { return _move.has_value(); }

    // Adds a sphere for every 360-degree panorama of the list, in list order.
    void Initialize(const std::vector<model::SerializationModel::Panorama>& panoramas);
    PanoramaProjectionSphere* AddProjectionSphere(const model::SerializationModel::Panorama& panorama);
    void AddSphere(const model::SerializationModel::Panorama& panorama) { AddProjectionSphere(panorama); }
    // A picture sphere, added to the history from the start.
    ProjectionSphere* AddPictureProjectionSphere(const CameraDefinition& definition,
                                                 ITwoDToThreeDProjectionSphereController* mappingController,
                                                 const ProjectionMappingConfigurationEntry* config);
    // For a sphere of a kind defined elsewhere (the site cameras'): a sphere object under the management
    // object, the red camera marker "CameraVisualizer" as a child of it, and `Register`, which lists the
    // sphere made on it and adds it to the history.
    engine::SceneObject* CreateSphereObject(const char* name) const;
    static engine::SceneObject* AddCameraMarker(engine::SceneObject& sphere);
    void Register(ProjectionSphere& sphere);
    void RemoveProjectionSphere(ProjectionSphere* sphere);
    void RemoveSphereFromRecentList(ProjectionSphere* sphere);

    // Leaves the entered sphere (if any) and flies the camera into `sphere` in half a second; none only
    // leaves. With `addToList` the sphere goes to the end of the history; with `lookAtClick` the camera
    // looks at the last clicked point during the flight.
    void SetActiveSphere(ProjectionSphere* sphere, bool addToList, bool lookAtClick);
    void SetActiveSphere(interaction::IProjectionSphere* sphere, bool addToList, bool lookAtClick) override;
    void ExitActiveSphere() { SetActiveSphere(static_cast<ProjectionSphere*>(nullptr), false, false); }
    void NextSphere();
    void LastSphere();
    void Zoom(bool zoomIn);
    void RefreshUiState() const;

    void ChangeOpacityStep(bool increase) { ChangeOpacity(increase ? _opacity + 20.0F : _opacity - 20.0F); }
    // Percent, clamped to 0 to 100.
    void ChangeOpacity(float value);

    void EnableSpheres(bool active);
    void DecideSphereEnabled(ProjectionSphere& sphere, std::optional<bool> elementEnabled) const;

    // The spheres that see the hit point, best first, at most five.
    std::vector<interaction::ProjectionSphereInfo> LookForVisibleSpheres(
        const interaction::HitInfo& hitInfo) override;
    base::Generator<ProjectionSphereInfo> CheckSpheres(math::types::Vector3 clickedPosition,
                                                       math::types::Vector3 normal);
    bool CheckSphereVisibility(const math::types::Ray& ray, const ProjectionSphere& sphere) const;
    static ProjectionSphere* GetSphereFromHit(const interaction::RayHitInfo& hit);
    static float CalculateQuality(float angle, float distance);
    static math::types::Ray CreateSphereRay(const math::types::Vector3& referencePoint,
                                            const math::types::Vector3& sphereCenter);

    // A sphere that goes by any way leaves the controller's lists.
    void Forget(ProjectionSphere& sphere);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AddSphereToRecentList(ProjectionSphere* sphere);
    core::Routine Move(math::types::Vector3 startPosition, ProjectionSphere* sphere, float duration,
                       bool addToList, bool lookLastClick);
    void StopMove();
    void RegisterHotkeys();
    void DeRegisterHotkeys();
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);
    void AdoptElementEnabledState(const model::elements::ElementProperties& element,
                                  const model::elements::ElementPropertyChangedEventArgs& args);
    void DecideElementSphereEnabled(const model::elements::ElementIdentifier& id,
                                    ProjectionSphere& sphere) const;
    void SelectionChanged(const interaction::SelectionChangedEventArgs& e);
    model::elements::ElementStorage* ThreeDElementStorage() const;

    interaction::IMainCameraInterface* _camera;
    interaction::SelectionHandle _selection;
    interaction::RaycastManager* _raycastManager;
    Services _services;
    std::vector<ProjectionSphere*> _spheres;
    std::int32_t _recentSphereIndex = 0;
    math::types::Vector3 _lastClickedPosition;
    float _lastFieldOfView = 60.0F;
    float _opacity = 100.0F;
    std::optional<core::RoutineHandle> _move;
    std::unordered_map<model::elements::ElementIdentifier, std::vector<ProjectionSphere*>> _elementSpheresMap;
    std::unordered_map<ProjectionSphere*, model::elements::ElementIdentifier> _sphereElementsMap;
    ProjectionSphere* _activeSphere = nullptr;
    std::unordered_set<model::elements::ElementIdentifier> _previousSelection;
    std::vector<interaction::HotkeyController::HotkeyHandle> _hotkeys;
    interaction::SelectionSubscription _selectionSubscription;
    std::optional<std::uint64_t> _guiStateToken;
    std::weak_ptr<model::elements::ElementStorage> _subscribedStorage;
    std::uint64_t _elementToken = 0;
};

}  // namespace qzr::tools
