/*
 * Gives sphere mappings a camera number and a sphere in the 3D model, and shows, moves, hides or
 * removes that sphere on request. The number is the key of two maps, one to the entry and one to
 * the sphere, and an entry can have a number before it has a sphere. Number 0 means none.
 * Activating and updating first set _activeCameraId from the entry, create the sphere if it is not
 * there, and then show it. Photo spheres fetch their picture bytes through GetCameraImage, so they
 * must not outlive this component.
 */
#include "tools/mapping/TwoDToThreeDProjectionSphereController.h"

#include <memory>
#include <utility>

#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "shell/Texts.h"
#include "tools/mapping/TwoDToThreeDEntity.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools {

namespace {

// One counter for the whole run: camera numbers stay unique across model loads.
std::int32_t cameraIdCount = 0;

// A configuration passed in wins over the stored one. The result can point into the entry, so it
// must not be used after the entry's configuration is reset.
const ProjectionConfiguration* Chosen(const ProjectionMappingConfigurationEntry& entry,
                                      const ProjectionConfiguration* configuration) {
    if (configuration != nullptr) {
        return configuration;
    }
    return entry.ProjectionConfiguration ? &*entry.ProjectionConfiguration : nullptr;
}

// False for an entry without a configuration, so callers can use it as their only check before
// reading one.
bool HasStoredMapping(const ProjectionMappingConfigurationEntry& entry, MappingType type) {
    return entry.ProjectionConfiguration && entry.ProjectionConfiguration->MappingType == type;
}

}  // namespace

// The loop makes spheres for Picture mappings only, since AddPictureProjectionSphere passes over
// other types. Panorama spheres are made when they are first activated.
TwoDToThreeDProjectionSphereController::TwoDToThreeDProjectionSphereController(
    TwoDToThreeDController& mapping, ProjectionSphereController& spheres)
    : _mapping(mapping), _sphereService(&spheres) {
    _mapping.SetProjectionSpheres(this);
    // Mappings stored before the model came get their spheres now.
    for (const auto& entry : _mapping.Configuration().Values) {
        AddPictureProjectionSphere(*entry);
    }
}

// Unregisters only itself: a later component may have taken the place already, and that one must
// stay registered.
TwoDToThreeDProjectionSphereController::~TwoDToThreeDProjectionSphereController() {
    if (_mapping.ProjectionSpheres() == this) {
        _mapping.SetProjectionSpheres(nullptr);
    }
}

void TwoDToThreeDProjectionSphereController::OnDestroy() {
    if (_mapping.ProjectionSpheres() == this) {
        _mapping.SetProjectionSpheres(nullptr);
    }
    // The photo spheres read their pictures from this component: they go with it.
    if (ProjectionSphereController* service = _sphereService.Get()) {
        for (const auto& [id, sphere] : _projectionSpheres) {
            // Panorama spheres fail this cast and stay with the service, as they are made from
            // their own definition and not handed this component.
            if (sphere.Get() != nullptr && dynamic_cast<PictureProjectionSphere*>(sphere.Get()) != nullptr) {
                service->RemoveProjectionSphere(sphere.Get());
            }
        }
    }
    _projectionSpheres.clear();
}

// Matches by identifier and not by address. The result 0 cannot be a real number, because the
// counter is raised before its first use.
std::int32_t TwoDToThreeDProjectionSphereController::CameraId(const Entry& entry) const {
    for (const auto& [id, config] : _cameraToConfigMapping) {
        if (config != nullptr && config->Identifier == entry.Identifier) {
            return id;
        }
    }
    return 0;
}

// An entry keeps its number across calls; with the counter at 4, a new entry gets 5. The map
// stores only the entry's address, so DisposeProjectionSphere has to run before the entry is
// destroyed.
std::int32_t TwoDToThreeDProjectionSphereController::TryAddCameraToConfigMapping(const Entry& entry) {
    if (const std::int32_t id = CameraId(entry); id != 0) {
        return id;
    }
    const std::int32_t id = ++cameraIdCount;
    _cameraToConfigMapping.emplace(id, &entry);
    return id;
}

// Null both for a number without a sphere and for a sphere that no longer exists, so callers must
// check even for numbers they know.
ProjectionSphere* TwoDToThreeDProjectionSphereController::Sphere(std::int32_t cameraId) const {
    const auto found = _projectionSpheres.find(cameraId);
    return found == _projectionSpheres.end() ? nullptr : found->second.Get();
}

const ProjectionMappingConfigurationEntry* TwoDToThreeDProjectionSphereController::EntryOf(
    std::int32_t cameraId) const {
    const auto found = _cameraToConfigMapping.find(cameraId);
    return found == _cameraToConfigMapping.end() ? nullptr : found->second;
}

// Needs a configuration and the picture's EXIF data, whose width and height become the camera's
// dimensions; without either there is no definition.
std::optional<CameraDefinition> TwoDToThreeDProjectionSphereController::CreateCameraDefinition(
    std::int32_t cameraId, const Entry& entry, const ProjectionConfiguration* configuration) const {
    const ProjectionConfiguration* c = Chosen(entry, configuration);
    const auto exif = entry.GetExifData(_mapping.Sources());
    if (c == nullptr || !exif) {
        return std::nullopt;
    }
    CameraDefinition definition;
    definition.Id = cameraId;
    // Scale is stored as a fraction of 180 degrees: 0.5 gives a field of view of 90.
    definition.Camera.FieldOfView = static_cast<float>(c->Scale) * 180.0F;
    definition.Dimensions = {exif->Width, exif->Height};
    definition.Position = {c->Origin3d.X, c->Origin3d.Y, c->Origin3d.Z};
    // The stored rotation is by axis: Y becomes pitch, Z yaw and X roll.
    definition.Rotation.Pitch = static_cast<float>(c->Rotation.Y);
    definition.Rotation.Yaw = static_cast<float>(c->Rotation.Z);
    definition.Rotation.Roll = static_cast<float>(c->Rotation.X);
    return definition;
}

model::SerializationModel::Vector3D TwoDToThreeDProjectionSphereController::ToSerializationModel(
    const math::Vector3D& value, bool switchYAndZ) {
    // The namespace is needed: the unqualified name would find this member again and call it
    // without end.
    return tools::ToSerializationModel(value, switchYAndZ);
}

model::SerializationModel::Panorama TwoDToThreeDProjectionSphereController::CreatePanorama(
    const Entry& entry, const ProjectionConfiguration* configuration) const {
    model::SerializationModel::Panorama panorama;
    panorama.ObjectUid = entry.Identifier;
    if (const ProjectionConfiguration* c = Chosen(entry, configuration)) {
        // Y and Z are swapped for the position only; the rotation keeps its order.
        panorama.Position = ToSerializationModel(c->Origin3d, true);
        panorama.Rotation = ToSerializationModel(c->Rotation, false);
    }
    panorama.Name = entry.Name;
    panorama.ProjectionType = model::SerializationModel::TextureProjectionType::Spherical;
    panorama.ViewType = model::SerializationModel::ViewType::Three60Degree;
    const auto* picture = entry.GetPicture(_mapping.Sources());
    // A texture number of -1 marks that no package picture was found; the picture can then come
    // from PictureFileData.
    panorama.TextureId = picture != nullptr ? picture->TextureId : -1;
    panorama.PictureFileData = entry.PictureFileData;
    return panorama;
}

void TwoDToThreeDProjectionSphereController::AddPictureProjectionSphere(Entry& entry) {
    if (!HasStoredMapping(entry, MappingType::Picture)) {
        return;
    }
    const std::int32_t id = TryAddCameraToConfigMapping(entry);
    // The entry keeps its number even if no definition can be made, and a later attempt uses it
    // again.
    const auto definition = CreateCameraDefinition(id, entry, nullptr);
    if (!definition) {
        return;
    }
    if (ProjectionSphere* existing = Sphere(id)) {
        // A stored mapping computed again: the sphere moves to the new camera.
        if (auto* picture = dynamic_cast<PictureProjectionSphere*>(existing)) {
            picture->UpdateProjection(*definition);
        }
        return;
    }
    ProjectionSphereController* service = _sphereService.Get();
    if (service == nullptr) {
        return;
    }
    // The sphere receives this component as well as the entry, because it reads its picture from
    // here.
    ProjectionSphere* sphere = service->AddPictureProjectionSphere(*definition, this, &entry);
    if (sphere->Collider != nullptr) {
        sphere->Collider->setEnabled(false);
    }
    _projectionSpheres.emplace(id, sphere);
}

std::optional<model::SerializationModel::Panorama>
TwoDToThreeDProjectionSphereController::Add360ProjectionSphere(Entry& entry) {
    if (!HasStoredMapping(entry, MappingType::Picture360)) {
        return std::nullopt;
    }
    // Either a package picture or file bytes will do; only when both are absent is the mapping
    // given up.
    if (entry.GetPicture(_mapping.Sources()) == nullptr && !entry.PictureFileData) {
        _mapping.ShowMessage(shell::Localize("Resources/Prefabs/UI/TXT_Mapping360Without360Texture"), true);
        // Without its configuration the entry no longer counts as mapped, so later activations
        // return at the type check.
        entry.ProjectionConfiguration.reset();
        return std::nullopt;
    }
    const std::int32_t id = TryAddCameraToConfigMapping(entry);
    auto panorama = CreatePanorama(entry, nullptr);
    ProjectionSphereController* service = _sphereService.Get();
    if (service == nullptr) {
        return std::nullopt;
    }
    // A sphere that already exists is left alone, but the panorama is still returned so that the
    // caller sees success.
    if (Sphere(id) == nullptr) {
        ProjectionSphere* sphere = service->AddProjectionSphere(panorama);
        if (sphere->Collider != nullptr) {
            sphere->Collider->setEnabled(false);
        }
        _projectionSpheres.emplace(id, sphere);
    }
    return panorama;
}

// Expects the caller to have set _activeCameraId for this entry; otherwise it would look up, and
// show, another entry's sphere.
std::optional<model::SerializationModel::Panorama>
TwoDToThreeDProjectionSphereController::Activated360ProjectionSphere(Entry& entry) {
    std::optional<model::SerializationModel::Panorama> made;
    if (Sphere(_activeCameraId) == nullptr) {
        made = Add360ProjectionSphere(entry);
        if (!made) {
            return std::nullopt;
        }
        // Read again because a new entry had number 0 until Add360ProjectionSphere gave it one.
        _activeCameraId = CameraId(entry);
    }
    if (ProjectionSphere* sphere = Sphere(_activeCameraId)) {
        Show(*sphere);
    }
    return made;
}

// DeactivateProjection disables the renderer, so it has to be enabled again each time the sphere
// is selected.
void TwoDToThreeDProjectionSphereController::Show(ProjectionSphere& sphere) {
    if (sphere.Renderer != nullptr) {
        sphere.Renderer->setEnabled(true);
    }
    sphere.OnSelect();
}

bool TwoDToThreeDProjectionSphereController::ActivateSphereProjectionForConfig(Entry& entry) {
    // An entry not seen before gives 0, for which Sphere finds nothing, so the branches below go
    // on to create one.
    _activeCameraId = CameraId(entry);
    if (HasStoredMapping(entry, MappingType::Picture360)) {
        // The panorama sphere takes its texture from the definition as it is made.
        return Activated360ProjectionSphere(entry).has_value();
    }
    if (!HasStoredMapping(entry, MappingType::Picture)) {
        return false;
    }
    if (Sphere(_activeCameraId) == nullptr) {
        AddPictureProjectionSphere(entry);
        _activeCameraId = CameraId(entry);
    }
    ProjectionSphere* sphere = Sphere(_activeCameraId);
    // Still null when the picture has no EXIF data or the sphere service is gone.
    if (sphere == nullptr) {
        return false;
    }
    Show(*sphere);
    return true;
}

bool TwoDToThreeDProjectionSphereController::UpdateSphereProjectionForConfig(
    Entry& entry, const ProjectionConfiguration* configuration) {
    // The given configuration is stored only when the entry has none. Otherwise the stored one
    // stays as it is, and the new values serve just to move the camera below.
    if (configuration != nullptr && !entry.ProjectionConfiguration) {
        entry.ProjectionConfiguration = *configuration;
    }
    _activeCameraId = CameraId(entry);
    if (HasStoredMapping(entry, MappingType::Picture360)) {
        if (Sphere(_activeCameraId) == nullptr) {
            if (!Add360ProjectionSphere(entry)) {
                return false;
            }
            _activeCameraId = CameraId(entry);
        }
        if (ProjectionSphere* sphere = Sphere(_activeCameraId)) {
            Show(*sphere);
        }
        return true;
    }
    if (!HasStoredMapping(entry, MappingType::Picture)) {
        return false;
    }
    if (ProjectionSphere* sphere = Sphere(_activeCameraId)) {
        const auto definition = CreateCameraDefinition(_activeCameraId, entry, configuration);
        auto* picture = dynamic_cast<PictureProjectionSphere*>(sphere);
        // Without a definition the sphere keeps its old camera, but it is still selected below and
        // the call succeeds.
        if (definition && picture != nullptr) {
            picture->UpdateProjection(*definition);
        }
    } else {
        AddPictureProjectionSphere(entry);
        _activeCameraId = CameraId(entry);
    }
    if (ProjectionSphere* sphere = Sphere(_activeCameraId)) {
        SelectAndCenterProjectionsSphere(*sphere);
        return true;
    }
    return false;
}

void TwoDToThreeDProjectionSphereController::SelectAndCenterProjectionsSphere(ProjectionSphere& sphere) {
    // Entering flies the camera to the sphere's centre.
    Show(sphere);
}

// Goes by the entries' own ProjectionActive flags, which the tree objects also write, and not by
// _activeCameraId. With several active entries the first one found is returned.
const ProjectionMappingConfigurationEntry*
TwoDToThreeDProjectionSphereController::GetActiveProjectionSphereConfig() const {
    for (const auto& [id, entry] : _cameraToConfigMapping) {
        if (entry != nullptr && entry->ProjectionActive && Entry::IsSphereMappingType(entry)) {
            return entry;
        }
    }
    return nullptr;
}

// Hides the sphere but keeps it in the map, so the next activation shows it without building it
// again.
void TwoDToThreeDProjectionSphereController::DeactivateProjection(std::int32_t cameraId) {
    ProjectionSphere* sphere = Sphere(cameraId);
    if (sphere == nullptr) {
        return;
    }
    ProjectionSphereController* service = _sphereService.Get();
    // The active sphere has to be left through the service. During a move the service is told to
    // exit too, whichever sphere it then reports as active.
    if (service != nullptr && (service->ActiveSphere() == sphere || service->Moving())) {
        service->ExitActiveSphere();
    } else {
        sphere->Deactivate();
    }
    if (sphere->Renderer != nullptr) {
        sphere->Renderer->setEnabled(false);
    }
    if (sphere->Collider != nullptr) {
        sphere->Collider->setEnabled(false);
    }
}

void TwoDToThreeDProjectionSphereController::DisposeProjectionSphere(const Entry& entry) {
    const std::int32_t id = CameraId(entry);
    if (id == 0) {
        return;
    }
    // Removed first, so that GetCameraImage finds no entry for this number from here on.
    _cameraToConfigMapping.erase(id);
    if (ProjectionSphere* sphere = Sphere(id)) {
        // The sphere would otherwise keep reading the picture of an entry that is gone.
        if (ProjectionSphereController* service = _sphereService.Get()) {
            service->RemoveProjectionSphere(sphere);
        }
    }
    // Must come after the removal from the service, because Sphere reads this map to find what to
    // remove.
    _projectionSpheres.erase(id);
}

// Yields an empty vector for each step spent waiting, then the picture bytes once. A walker may
// see {}, {}, bytes, and must take an empty element as "not yet". If there is no picture, the
// sequence ends without bytes.
base::Generator<std::vector<std::uint8_t>> TwoDToThreeDProjectionSphereController::GetCameraImage(
    std::int32_t cameraId) {
    const Entry* entry = EntryOf(cameraId);
    if (entry == nullptr) {
        co_return;
    }
    switch (entry->Source) {
        case Entry::SourceType::File:
            // The bytes are already in the entry, so this case has no waiting steps.
            if (entry->PictureFileData) {
                co_yield *entry->PictureFileData;
            }
            co_return;
        case Entry::SourceType::Drawing:
        case Entry::SourceType::Document:
        case Entry::SourceType::Picture: {
            // The load is started before the first element is handed out; only the shared state is kept, so a
            // load that ends after the walker gave up touches nothing that is gone.
            struct Load {
                bool Done = false;
                std::optional<std::vector<std::uint8_t>> Bytes;
            };
            auto load = std::make_shared<Load>();
            auto deliver = [load](std::optional<std::vector<std::uint8_t>> bytes) {
                // Bytes is set before Done, because the loop below takes Done as the sign that the
                // result can be read.
                load->Bytes = std::move(bytes);
                load->Done = true;
            };
            // Package pictures are loaded as textures, drawings and documents as files by their
            // request path; without a path the sequence ends at once.
            if (entry->Source == Entry::SourceType::Picture) {
                _mapping.LoadTextureBytes(*entry, deliver);
            } else if (const auto path = entry->RequestPath(_mapping.Sources())) {
                _mapping.LoadFile(*path, deliver);
            } else {
                co_return;
            }
            // From here on the entry is not read again, so it may be disposed while the load runs.
            // A load that delivers at once skips the loop.
            while (!load->Done) {
                co_yield std::vector<std::uint8_t>{};
            }
            // A failed or empty load adds no element, since an empty one would look like another
            // waiting step.
            if (load->Bytes && !load->Bytes->empty()) {
                co_yield std::move(*load->Bytes);
            }
            co_return;
        }
        case Entry::SourceType::Undefined:
            co_return;
    }
}

// A set name is used even if it is empty; only an entry without one falls back to its path, and
// then to an empty text.
std::string TwoDToThreeDProjectionSphereController::MappingName(
    const ProjectionMappingConfigurationEntry* config) const {
    if (config == nullptr) {
        return {};
    }
    if (config->Name) {
        return *config->Name;
    }
    return config->GetPath(_mapping.Sources()).value_or(std::string());
}

}  // namespace qzr::tools
