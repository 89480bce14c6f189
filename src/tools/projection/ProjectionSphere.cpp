/*
 * Shows panoramas and photos on spheres that the main camera can step into. The controller decides
 * which sphere is active; Activate and Deactivate do not change that, they bring camera, collider,
 * texture and status message in line with it. Each sphere owns at most one texture identifier, and
 * a change to it goes through SetTextureIdentifier, which moves the subscription, reports the
 * usage and redraws. A panorama gets its identifier once at initialisation, whereas a photo loads
 * its picture in a routine on activation and drops it again on leaving.
 */
#include "tools/projection/ProjectionSphere.h"

#include <algorithm>
#include <exception>
#include <span>

#include "core/text/Format.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/RenderController.h"
#include "model/render/TextureConfiguration.h"
#include "model/render/TextureController.h"
#include "model/render/TextureState.h"
#include "shell/Statusbar.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools {

using math::types::Color;
using math::types::Quaternion;
using math::types::Vector3;

using model::render::TextureProjectionType;

namespace {

void RequestResponsiveUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

const std::vector<shell::TabViewType> SphereTabs{shell::TabViewType::Root, shell::TabViewType::Sketch};

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// ProjectionSphere

ProjectionSphere::~ProjectionSphere() = default;

// Has to run before the other methods are of use, as it stores the controller that IsActive asks.
// Renderer and collider may be missing on the object, which is why later code tests them for null.
void ProjectionSphere::Initialise(ProjectionSphereController& controller) {
    _lastCameraRotation.reset();
    _projectionSphereController = &controller;
    _textures = controller.TextureSource();
    Renderer = GetComponent<engine::MeshRenderer>();
    Collider = GetComponent<engine::SphereCollider>();
    if (Renderer != nullptr) {
        Renderer->setSharedMaterial(ProjectionSphereController::SphereMaterial());
    }
}

// Activity is read from the controller and not stored here. The texture updates in Activate and
// Deactivate therefore show the right state only if the controller has switched its active sphere
// beforehand.
bool ProjectionSphere::IsActive() const {
    return _projectionSphereController != nullptr && _projectionSphereController->ActiveSphere() == this;
}

Vector3 ProjectionSphere::WorldPosition() const {
    return transform().position();
}

void ProjectionSphere::SetAlpha(float value) {
    _alpha = value;
    UpdateTexture();
}

// Ends the use of the current texture but leaves the identifier in place; the caller replaces or
// resets it afterwards.
void ProjectionSphere::ReleaseTextureIdentifier() {
    if (!_textureIdentifier) {
        return;
    }
    if (const auto& state = _textureIdentifier->Configuration().State) {
        // The subscribed callback captures this sphere, so it must be removed before the sphere or
        // its identifier goes away.
        state->OnTextureUpdated.Unsubscribe(_textureUpdatedToken);
    }
    _textureIdentifier->Enabled = false;
    if (auto* textures = Textures()) {
        try {
            textures->UpdateTextureUsage(*_textureIdentifier);
        } catch (const std::exception&) {
            // The registry has already forgotten the texture; there is no use left to report.
        }
    }
}

// Takes ownership; null leaves the sphere without a texture. The old identifier is released first
// because there is a single token field, and overwriting it would lose the means to unsubscribe.
void ProjectionSphere::SetTextureIdentifier(std::unique_ptr<model::render::TextureIdentifier> identifier) {
    ReleaseTextureIdentifier();
    _textureIdentifier = std::move(identifier);
    if (_textureIdentifier) {
        if (const auto& state = _textureIdentifier->Configuration().State) {
            _textureUpdatedToken = state->OnTextureUpdated.Subscribe([this] { UpdateTexture(); });
        }
    }
    UpdateTextureState();
    UpdateTexture();
}

void ProjectionSphere::UpdateTextureState() {
    if (!_textureIdentifier) {
        return;
    }
    // The registry reads the flag from the identifier, so it is set before the usage is reported.
    _textureIdentifier->Enabled = IsActive();
    if (auto* textures = Textures()) {
        try {
            textures->UpdateTextureUsage(*_textureIdentifier);
        } catch (const std::exception&) {
            // A texture the registry no longer knows: the sphere shows none.
        }
    }
}

void ProjectionSphere::UpdateTexture() {
    if (Renderer == nullptr) {
        return;
    }
    // A fresh block on each call keeps the switches of an earlier projection type from staying on
    // next to the new one.
    engine::MaterialPropertyBlock properties;
    if (IsActive() && _textureIdentifier) {
        Renderer->setSharedMaterial(ProjectionSphereController::ProjectionMaterial());
        const auto& configuration = _textureIdentifier->Configuration();
        std::shared_ptr<engine::Texture> texture;
        if (configuration.State) {
            // Without a state the texture stays null, and the projection properties are still set.
            texture = configuration.State->ActiveTexture();
        }
        switch (configuration.ProjectionType) {
            case TextureProjectionType::Spherical:
                properties.SetInt("UseSphericalProjectionTexture", 1);
                properties.SetTexture("_SphericalProjectionTexture", texture);
                break;
            case TextureProjectionType::Plane:
                properties.SetInt("UsePlaneProjectionTexture", 1);
                properties.SetTexture("_PlaneProjectionTexture", texture);
                properties.SetFloat("_PlaneProjectionVerticalFieldOfView", configuration.VerticalFieldOfView);
                properties.SetFloat("_PlaneProjectionAspectRatio", configuration.AspectRatio);
                break;
            case TextureProjectionType::Cube:
                properties.SetInt("UseCubeProjectionTexture", 1);
                properties.SetTexture("_CubeProjectionTexture", texture);
                break;
            default:
                break;
        }
        if (UseChromaKey()) {
            properties.SetInt("UseChromaKey", 1);
            properties.SetColor("_ChromaKey", Color{0.0F, 0.0F, 0.0F, 1.0F});
        }
        properties.SetInt("UseMaterialColor", 1);
        // White leaves the picture's colours as they are, so this colour carries only the
        // transparency from SetAlpha.
        properties.SetColor("_MaterialColor", Color{1.0F, 1.0F, 1.0F, _alpha});
        properties.SetMatrix("_ProjectionMatrix", configuration.ProjectionMatrix);
    } else {
        // An inactive sphere, or an active one whose picture is absent or still loading, is drawn
        // as a half-transparent red marker.
        Renderer->setSharedMaterial(ProjectionSphereController::SphereMaterial());
        properties.SetColor("_Color", Color{1.0F, 0.0F, 0.0F, 0.5F});
    }
    Renderer->SetPropertyBlock(properties);
    RequestResponsiveUpdate();
}

void ProjectionSphere::UpdateCameraPosition() {
    if (auto* camera =
            _projectionSphereController != nullptr ? _projectionSphereController->Camera() : nullptr) {
        camera->SetPosition(WorldPosition());
    }
}

void ProjectionSphere::Activate(bool /*addToList*/) {
    interaction::IMainCameraInterface* camera =
        _projectionSphereController != nullptr ? _projectionSphereController->Camera() : nullptr;
    UpdateCameraPosition();
    if (camera != nullptr) {
        // The handle keeps the camera halted until Deactivate or OnDestroy releases it.
        _cameraFrozenHandle = camera->HaltCameraMovement();
        if (UseLastCameraRotation() && _lastCameraRotation) {
            camera->SetRotation(*_lastCameraRotation);
        }
    }
    // Switched off while the sphere is active; Deactivate switches it on again, and Raycast does
    // so just for the length of a cast.
    if (Collider != nullptr) {
        Collider->setEnabled(false);
    }
    UpdateTextureState();
    if (camera != nullptr) {
        // Each sphere remembers its own zoom, so coming back restores the field of view last
        // chosen with Zoom.
        camera->SetVerticalFov(_zoom);
    }
    UpdateTexture();
    _statusMessage = shell::Statusbar::Register(CreateStatusbarMessage(), SphereTabs, false, true);
}

void ProjectionSphere::Deactivate() {
    if (_cameraFrozenHandle) {
        _cameraFrozenHandle->Release();
        _cameraFrozenHandle.reset();
    }
    if (Collider != nullptr) {
        Collider->setEnabled(true);
    }
    UpdateTextureState();
    if (auto* camera =
            _projectionSphereController != nullptr ? _projectionSphereController->Camera() : nullptr) {
        // Saved for the next Activate, which applies it only if UseLastCameraRotation allows it.
        _lastCameraRotation = camera->Rotation();
    }
    if (_statusMessage) {
        _statusMessage->Dispose();
        _statusMessage.reset();
    }
    UpdateTexture();
}

void ProjectionSphere::StopLoad() {
    if (_activeLoadJob) {
        core::ExecutionController::StopRoutine(*_activeLoadJob);
        _activeLoadJob.reset();
    }
}

void ProjectionSphere::StartLoad(core::Routine routine) {
    // A sphere has at most one running load, so a new one first stops the one before it.
    StopLoad();
    // A picture that is at hand ends the routine within its first step, before the handle is returned.
    _loadEnded = false;
    auto job = core::ExecutionController::StartStepRoutine(std::move(routine));
    // If the routine already ended inside the start call, EndLoad has run and storing the handle
    // now would leave a finished job marked as active. The flag is therefore cleared before the
    // start and tested after it.
    if (!_loadEnded) {
        _activeLoadJob = job;
    }
}

void ProjectionSphere::EndLoad() {
    _activeLoadJob.reset();
    _loadEnded = true;
}

// For a texture this sphere added to the registry itself: swapping the identifier also removes the
// old texture. Going from id 7 to id 9 or to null removes 7, while a new identifier that also has
// id 7 keeps it.
void ProjectionSphere::ReplaceOwnTexture(std::unique_ptr<model::render::TextureIdentifier> newTexture) {
    const bool hadOld = TextureIdentifier() != nullptr;
    // Read before the swap, which destroys the old identifier. The -1 is a filler that is never
    // passed on, because removal requires hadOld.
    const std::int32_t oldId = hadOld ? TextureIdentifier()->TextureId() : -1;
    const bool sameTexture = hadOld && newTexture && newTexture->TextureId() == oldId;
    // The swap comes before the removal, so the old use is reported as ended while the registry
    // still holds the texture.
    SetTextureIdentifier(std::move(newTexture));
    if (hadOld && !sameTexture) {
        if (auto* textures = Textures()) {
            try {
                textures->RemoveTexture(oldId);
            } catch (const std::exception&) {
                // A texture the registry no longer knows is gone already.
            }
        }
    }
}

void ProjectionSphere::Zoom(bool zoomIn) {
    auto* camera = _projectionSphereController != nullptr ? _projectionSphereController->Camera() : nullptr;
    if (camera == nullptr) {
        return;
    }
    // Zooming in narrows the field of view by 10 and zooming out widens it by 10. The clamp stops
    // at the limits, so a step near one of them may be shorter.
    const float fov = std::clamp(camera->VerticalFov() + (zoomIn ? -10.0F : 10.0F), MinimumZoom, MaximumZoom);
    _zoom = fov;
    camera->SetVerticalFov(fov);
    RequestResponsiveUpdate();
}

std::optional<engine::RaycastHit> ProjectionSphere::Raycast(const math::types::Ray& ray,
                                                            float maxDistance) const {
    if (Collider == nullptr) {
        return std::nullopt;
    }
    // The visibility search also asks spheres that are switched off; they are switched on for the cast only.
    auto& object = const_cast<engine::SceneObject&>(sceneObject());
    const bool wasActive = object.activeSelf();
    const bool colliderWasEnabled = Collider->enabled();
    if (!wasActive) {
        object.SetActive(true);
    }
    if (!colliderWasEnabled) {
        Collider->setEnabled(true);
    }
    std::optional<engine::RaycastHit> hit;
    std::exception_ptr error;
    try {
        hit = Collider->Raycast(ray, maxDistance);
    } catch (...) {
        // The exception is held back so that the object and collider return to their earlier state
        // first; it is rethrown once both are restored.
        error = std::current_exception();
    }
    if (Collider->enabled() != colliderWasEnabled) {
        Collider->setEnabled(colliderWasEnabled);
    }
    if (object.activeSelf() != wasActive) {
        object.SetActive(wasActive);
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return hit;
}

void ProjectionSphere::OnSelect() {
    ProjectionSphereController* controller = _projectionSphereController;
    if (controller == nullptr) {
        return;
    }
    controller->SetActiveSphere(this, true, false);
    if (interaction::Selection* selection = controller->Selection()) {
        // Copied into a local vector, so the span passed on stays valid even if the controller's
        // own list changes during the call.
        const std::vector<model::elements::ElementIdentifier> previous(
            controller->PreviousSelection().begin(), controller->PreviousSelection().end());
        // Picking a sphere is meant to enter it, not to select it, so the elements chosen before
        // replace whatever the click selected.
        selection->SetSelection(std::span<const model::elements::ElementIdentifier>(previous),
                                interaction::SelectOperation::Exclusive);
    }
}

void ProjectionSphere::OnDestroy() {
    if (_cameraFrozenHandle) {
        _cameraFrozenHandle->Release();
        _cameraFrozenHandle.reset();
    }
    if (_statusMessage) {
        _statusMessage->Dispose();
        _statusMessage.reset();
    }
    // Must come before the reset, since it reads the identifier to unsubscribe and to report the
    // end of use.
    ReleaseTextureIdentifier();
    _textureIdentifier.reset();
    if (_projectionSphereController != nullptr) {
        // The controller drops its reference while this object still exists. With the pointer then
        // null, IsActive is false and a later call finds no camera.
        _projectionSphereController->Forget(*this);
        _projectionSphereController = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// PanoramaProjectionSphere

void PanoramaProjectionSphere::Initialise(ProjectionSphereController& controller,
                                          model::SerializationModel::Panorama panorama) {
    // The base part goes first because it clears the state of an earlier use and sets the
    // controller that the texture updates below depend on.
    ProjectionSphere::Initialise(controller);
    _panorama = std::move(panorama);
    std::unique_ptr<model::render::TextureIdentifier> identifier;
    if (auto* textures = Textures()) {
        try {
            identifier = textures->CreateTextureIdentifier(_panorama, true);
        } catch (const std::exception&) {
            // A picture that cannot be read: the sphere stays a marker without texture.
        }
    }
    // Called with null as well, because this step also places the sphere.
    UpdateTextureIdentifier(std::move(identifier));
}

void PanoramaProjectionSphere::UpdateTextureIdentifier(
    std::unique_ptr<model::render::TextureIdentifier> identifier) {
    // Without a texture the sphere still stands where the panorama was taken.
    transform().setPosition(identifier
                                ? identifier->Position
                                : math::Extensions::ToSmallCoordinates(math::Vector3D(
                                      _panorama.Position.X, _panorama.Position.Y, _panorama.Position.Z)));
    // The position had to be read above, since the identifier is moved away here.
    SetTextureIdentifier(std::move(identifier));
    UpdateTexture();
}

// Falls back in three steps: the given name if it is not empty, then the unique id with its
// hyphens turned into spaces, then the coordinates.
std::string PanoramaProjectionSphere::Name() const {
    if (_panorama.Name && !_panorama.Name->empty()) {
        return *_panorama.Name;
    }
    if (_panorama.ObjectUid) {
        std::string text = _panorama.ObjectUid->ToString("D");
        std::replace(text.begin(), text.end(), '-', ' ');
        return text;
    }
    using core::UnitSystemConverter;
    // Y is the height in these coordinates, so north is taken from Z and elevation from Y.
    return core::Format("N: {0} E: {1} EL: {2}",
                        UnitSystemConverter::GenerateOutputDependingOnUnit(_panorama.Position.Z),
                        UnitSystemConverter::GenerateOutputDependingOnUnit(_panorama.Position.X),
                        UnitSystemConverter::GenerateOutputDependingOnUnit(_panorama.Position.Y));
}

// ---------------------------------------------------------------------------------------------------------
// PictureProjectionSphere

void PictureProjectionSphere::Initialise(ProjectionSphereController& controller, const CameraDefinition& cam,
                                         ITwoDToThreeDProjectionSphereController* mappingController,
                                         const ProjectionMappingConfigurationEntry* config) {
    // Both are set before anything else because Name, called further down, reads them.
    _controller = mappingController;
    _config = config;
    // Has to precede SetCamera: it clears the saved camera rotation, which SetCamera then fills
    // from the photo.
    ProjectionSphere::Initialise(controller);
    SetVisualizationState(false);
    SetCamera(cam);
    sceneObject().setName(Name());
    if (Collider != nullptr) {
        Collider->setEnabled(false);
    }
}

std::string PictureProjectionSphere::Name() const {
    return _controller != nullptr ? _controller->MappingName(_config) : std::string();
}

void PictureProjectionSphere::UpdateProjection(const CameraDefinition& cameraDefinition) {
    SetCamera(cameraDefinition);
}

// Shows either the camera marker or the projection sphere, not both. The collider is off in both
// states, so a photo sphere is hit only through Raycast, which switches it on briefly.
void PictureProjectionSphere::SetVisualizationState(bool active) {
    if (CameraVisualizer != nullptr) {
        CameraVisualizer->SetActive(!active);
    }
    if (Renderer != nullptr) {
        Renderer->setEnabled(active);
    }
    if (Collider != nullptr) {
        Collider->setEnabled(false);
    }
}

Quaternion PictureProjectionSphere::RemoveRollRotation(const Quaternion& rotation) {
    // Rebuilds the rotation from the viewing direction and the world's up axis. A camera tilted 30
    // degrees about its own line of sight has the same forward vector as an upright one, so both
    // yield the same level view.
    return Quaternion::LookRotation(rotation * Vector3::forward, Vector3::up);
}

void PictureProjectionSphere::SetCamera(const CameraDefinition& definition) {
    _camera = definition;
    const Quaternion rotation = definition.Rotation.ToQuaternion();
    if (CameraVisualizer != nullptr) {
        CameraVisualizer->transform().setRotation(rotation);
    }
    // Prepares the view for the next Activate, so that entering looks the way the photo was taken
    // but with a level horizon. The marker above keeps the roll.
    _lastCameraRotation = RemoveRollRotation(rotation);
    transform().setPosition(definition.Position.ToVector3());
    // An active sphere takes the viewer along and reloads its picture at once; an inactive one
    // only stores the definition until it is activated. The transform is moved first because
    // UpdateCameraPosition reads it.
    if (IsActive()) {
        UpdateCameraPosition();
        RestartJob();
    }
}

void PictureProjectionSphere::Activate(bool addToList) {
    SetVisualizationState(true);
    // Started before the base activation, so a picture that is at hand is already in place when
    // the base draws the sphere.
    RestartJob();
    ProjectionSphere::Activate(addToList);
}

void PictureProjectionSphere::Deactivate() {
    SetVisualizationState(false);
    // Stopping first keeps a load still under way from attaching its texture after the old one has
    // been removed.
    StopLoad();
    ReplaceOwnTexture(nullptr);
    ProjectionSphere::Deactivate();
    // The base class has just switched the collider on, which a photo sphere does not want, so it
    // is switched off again.
    if (Collider != nullptr) {
        Collider->setEnabled(false);
    }
}

// Runs in steps until the image bytes arrive, then registers them as a texture and builds the
// identifier. Whatever fails, the routine still reaches the end with a null identifier, which
// removes the old texture and leaves the marker colour.
core::Routine PictureProjectionSphere::LoadTexture() {
    // The routine outlives nothing: the sphere stops it when it is left, replaced or destroyed.
    std::unique_ptr<model::render::TextureIdentifier> identifier;
    try {
        std::optional<std::vector<std::uint8_t>> bytes;
        if (_controller != nullptr) {
            for (auto& element : _controller->GetCameraImage(_camera.Id)) {
                // An empty element means the image has not arrived yet: the routine yields and
                // asks again on its next step. If several elements carry data, the last one is
                // used.
                if (element.empty()) {
                    co_yield nullptr;
                    continue;
                }
                bytes = std::move(element);
            }
        }
        auto* textures = Textures();
        if (bytes && textures != nullptr) {
            // The picture's own header tells its format and size; the camera's sizes may not match it.
            std::optional<std::int32_t> textureId;
            try {
                textureId = textures->Add2DTexture(std::move(*bytes));
            } catch (const std::exception&) {
                textureId.reset();
            }
            if (textureId) {
                const Quaternion rotation = Quaternion::Inverse(_camera.Rotation.ToQuaternion());
                // Converting before dividing keeps the fraction: 4000 by 3000 gives about 1.33,
                // where integer division would give 1. A height of zero falls back to a square
                // picture.
                const float aspect = _camera.Dimensions.Height != 0
                                         ? static_cast<float>(_camera.Dimensions.Width) /
                                               static_cast<float>(_camera.Dimensions.Height)
                                         : 1.0F;
                // The field of view is multiplied by pi / 180 on the way, so 60 becomes about
                // 1.047. The rotation passed is the inverse of the camera's own, unlike the one
                // SetCamera gives to the marker.
                identifier =
                    textures->CreateTextureIdentifier(*textureId, _camera.Position.ToVector3(), rotation,
                                                      _camera.Camera.FieldOfView * 0.017453292F, aspect);
            } else {
                ShowMessage("Couldn't load the image", true);
            }
        } else {
            ShowMessage("Couldn't load the image", true);
        }
    } catch (const std::exception&) {
        ShowMessage("Couldn't load the image", true);
    }
    // Tells StartLoad that the routine is done, which matters when all of this happened within its
    // first step.
    EndLoad();
    ReplaceOwnTexture(std::move(identifier));
    sceneObject().SetActive(true);
}

void PictureProjectionSphere::ShowMessage(const std::string& text, bool isError) {
    shell::Statusbar::Register(text, std::vector<shell::TabViewType>{shell::TabViewType::Root}, 5.0, isError,
                               true);
}

void PictureProjectionSphere::OnDestroy() {
    // The routine uses this object's members, so it must stop before they are torn down.
    StopLoad();
    if (TextureIdentifier() != nullptr) {
        // The base class would only report the texture as unused; this also removes it from the
        // registry, where it was added for this sphere alone.
        ReplaceOwnTexture(nullptr);
    }
    ProjectionSphere::OnDestroy();
}

}  // namespace qzr::tools
