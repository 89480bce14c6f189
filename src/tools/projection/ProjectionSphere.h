#pragma once

// A projection sphere: a small sphere in the 3D scene where a photograph was taken. Outside it is a marker;
// entered, the camera sits frozen at its centre and the inside of the sphere shows the photograph around
// the viewer, over the model behind it. Which sphere is entered is decided by the controller, which calls
// Activate and Deactivate. The panorama kind shows a 360-degree panorama of the model package; the
// picture kind a mapped photo, loaded only while the sphere is entered.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Generator.h"
#include "core/jobs/Routine.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/ISelectable.h"
#include "math/types/Quaternion.h"
#include "math/types/Ray.h"
#include "model/render/TextureConfiguration.h"
#include "model/schema/PanoramaMessages.h"
#include "tools/projection/CameraDefinition.h"

namespace qzr::engine {
class MeshRenderer;
class SceneObject;
class SphereCollider;
}  // namespace qzr::engine
namespace qzr::model::render {
class TextureController;
}
namespace qzr::shell {
class StatusMessage;
}

namespace qzr::tools {

class ProjectionSphereController;
class ProjectionMappingConfigurationEntry;

// What a picture sphere needs of the mapping that owns its picture.
class ITwoDToThreeDProjectionSphereController {
public:
    virtual ~ITwoDToThreeDProjectionSphereController() = default;
    // The picture of a camera: walked one element a frame; an empty element means "not yet, ask again next
    // frame", the last non-empty element is the picture. No element at all: there is no picture.
    virtual base::Generator<std::vector<std::uint8_t>> GetCameraImage(std::int32_t cameraId) = 0;
    // The name the mapping entry is listed under.
    virtual std::string MappingName(const ProjectionMappingConfigurationEntry* config) const = 0;
};

class ProjectionSphere : public engine::Component,
                         public interaction::ISelectable,
                         public interaction::ISelectionPriority,
                         public interaction::IProjectionSphere {
public:
    static constexpr std::uint32_t ProjectionSpherePriority = 7;
    static constexpr float DefaultZoom = 60.0F;
    static constexpr float DefaultAlpha = 0.6F;
    static constexpr float MinimumZoom = 20.0F;
    static constexpr float MaximumZoom = 60.0F;

    ~ProjectionSphere() override;

    // Set from the sphere's object when it is initialised.
    engine::MeshRenderer* Renderer = nullptr;
    engine::SphereCollider* Collider = nullptr;

    // Selecting the sphere enters it and gives the model selection of before the pick back.
    void OnSelect() override;
    void OnDeselect() override {}
    bool MultiSelectable() const override { return false; }
    model::elements::ElementIdentifier Id() const override {
        return model::elements::ElementIdentifier::Empty;
    }
    std::optional<core::OwnerToken> SelectableLifetime() const override { return lifetimeToken(); }
    std::uint32_t SelectionPriority() const override { return ProjectionSpherePriority; }

    std::string Name() const override = 0;
    virtual bool IsAlwaysEnabled() const = 0;
    virtual bool UseChromaKey() const { return false; }
    virtual bool UseLastCameraRotation() const { return false; }
    // `addToList` is the controller's; the sphere itself does the same either way.
    virtual void Activate(bool addToList);
    virtual void Deactivate();
    virtual std::string CreateStatusbarMessage() const = 0;

    void Initialise(ProjectionSphereController& controller);
    ProjectionSphereController* Controller() const { return _projectionSphereController; }
    // The controller goes first: the sphere no longer reports to it.
    void DetachController() { _projectionSphereController = nullptr; }
    model::render::TextureIdentifier* TextureIdentifier() const { return _textureIdentifier.get(); }
    float Alpha() const { return _alpha; }
    void SetAlpha(float value);
    float ZoomValue() const { return _zoom; }
    const std::optional<math::types::Quaternion>& LastCameraRotation() const { return _lastCameraRotation; }
    const std::shared_ptr<shell::StatusMessage>& StatusMessage() const { return _statusMessage; }
    bool IsActive() const;
    // Material settings: the projected picture while entered, the red marker otherwise.
    void UpdateTexture();
    void UpdateCameraPosition();
    void Zoom(bool zoomIn);
    // Against the sphere's own collider, also while the sphere or its collider is switched off.
    std::optional<engine::RaycastHit> Raycast(const math::types::Ray& ray, float maxDistance) const;
    math::types::Vector3 WorldPosition() const;

    // True while the routine that loads the sphere's own picture runs.
    bool Loading() const { return _activeLoadJob.has_value(); }

protected:
    ProjectionSphere() = default;
    void SetTextureIdentifier(std::unique_ptr<model::render::TextureIdentifier> identifier);
    // The one routine that loads the sphere's own picture: starting one stops the one running. The routine
    // calls EndLoad as it ends.
    void StartLoad(core::Routine routine);
    void StopLoad();
    void EndLoad();
    // The sphere's own picture replaced: the old texture leaves the registry unless the new identifier is of
    // the same texture.
    void ReplaceOwnTexture(std::unique_ptr<model::render::TextureIdentifier> newTexture);
    void UpdateTextureState();
    void OnDestroy() override;
    // The texture registry of the controller the sphere was initialised with, none once it has gone.
    model::render::TextureController* Textures() const { return _textures ? _textures() : nullptr; }

    std::optional<math::types::Quaternion> _lastCameraRotation;

private:
    void ReleaseTextureIdentifier();

    ProjectionSphereController* _projectionSphereController = nullptr;
    // Kept from the controller: the sphere gives its picture back to the registry also after the
    // controller went.
    std::function<model::render::TextureController*()> _textures;
    std::unique_ptr<model::render::TextureIdentifier> _textureIdentifier;
    std::uint64_t _textureUpdatedToken = 0;
    std::unique_ptr<interaction::LockCounter::HaltHandle> _cameraFrozenHandle;
    float _zoom = DefaultZoom;
    float _alpha = DefaultAlpha;
    std::shared_ptr<shell::StatusMessage> _statusMessage;
    std::optional<core::RoutineHandle> _activeLoadJob;
    bool _loadEnded = false;
};

// A 360-degree panorama of the model package, at the panorama's position.
class PanoramaProjectionSphere final : public ProjectionSphere {
public:
    void Initialise(ProjectionSphereController& controller, model::SerializationModel::Panorama panorama);
    // Moves the sphere to the texture's position and shows that texture. A panorama's texture belongs to
    // the package or the mapping that supplied it: the sphere never removes it.
    void UpdateTextureIdentifier(std::unique_ptr<model::render::TextureIdentifier> identifier);

    // The panorama's name; else its element GUID with blanks for hyphens; else its coordinates.
    std::string Name() const override;
    bool IsAlwaysEnabled() const override { return false; }
    std::string CreateStatusbarMessage() const override { return "Locked on panorama " + Name(); }
    const model::SerializationModel::Panorama& Panorama() const { return _panorama; }

private:
    model::SerializationModel::Panorama _panorama;
};

// A mapped photo, at the camera position of its mapping entry. It is never hit by a pointer ray; it is
// entered through the mapping, the recent list or the visibility search, and it loads its picture only
// while it is entered. The texture it adds for the picture is its own and goes when it is left.
class PictureProjectionSphere final : public ProjectionSphere {
public:
    // Marks the camera and its viewing direction while the sphere is not entered.
    engine::SceneObject* CameraVisualizer = nullptr;

    void Initialise(ProjectionSphereController& controller, const CameraDefinition& cam,
                    ITwoDToThreeDProjectionSphereController* mappingController,
                    const ProjectionMappingConfigurationEntry* config);
    // The mapping's camera changed.
    void UpdateProjection(const CameraDefinition& cameraDefinition);

    std::string Name() const override;
    bool IsAlwaysEnabled() const override { return true; }
    bool UseChromaKey() const override { return true; }
    bool UseLastCameraRotation() const override { return true; }
    void Activate(bool addToList) override;
    void Deactivate() override;
    std::string CreateStatusbarMessage() const override { return "Locked on " + Name(); }

    const CameraDefinition& Camera() const { return _camera; }
    // The rotation that looks along `rotation`'s forward direction with world up as up.
    static math::types::Quaternion RemoveRollRotation(const math::types::Quaternion& rotation);

protected:
    void OnDestroy() override;

private:
    void SetCamera(const CameraDefinition& definition);
    void SetVisualizationState(bool active);
    void RestartJob() { StartLoad(LoadTexture()); }
    core::Routine LoadTexture();
    static void ShowMessage(const std::string& text, bool isError);

    CameraDefinition _camera;
    ITwoDToThreeDProjectionSphereController* _controller = nullptr;
    const ProjectionMappingConfigurationEntry* _config = nullptr;
};

}  // namespace qzr::tools
