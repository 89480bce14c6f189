#pragma once

// The projection spheres of the mapping entries: every entry mapped as a photo or a 360-degree panorama
// gets a camera number and, through the projection sphere service, a sphere at its computed camera. The
// mapping controller enters, updates, leaves and forgets the spheres through it, and a photo sphere reads
// its picture from it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "model/schema/PanoramaMessages.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/projection/CameraDefinition.h"
#include "tools/projection/ProjectionSphere.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools {

class TwoDToThreeDProjectionSphereController final : public engine::Component,
                                                     public IMappingProjectionSpheres,
                                                     public ITwoDToThreeDProjectionSphereController {
public:
    using Entry = ProjectionMappingConfigurationEntry;

    // Both outlive the component (the mapping lives with the program, the spheres with the same model).
    TwoDToThreeDProjectionSphereController(TwoDToThreeDController& mapping,
                                           ProjectionSphereController& spheres);
    ~TwoDToThreeDProjectionSphereController() override;

    // The entry's camera number, a new one (1, 2, 3, … for the whole run) when it has none.
    std::int32_t TryAddCameraToConfigMapping(const Entry& entry);
    // 0: the entry has no camera number.
    std::int32_t CameraId(const Entry& entry) const;
    std::int32_t ActiveCameraId() const { return _activeCameraId; }
    ProjectionSphere* Sphere(std::int32_t cameraId) const;

    void AddPictureProjectionSphere(Entry& entry) override;
    bool ActivateSphereProjectionForConfig(Entry& entry) override;
    bool UpdateSphereProjectionForConfig(Entry& entry, const ProjectionConfiguration* configuration) override;
    void DeactivateProjection(const Entry& entry) override { DeactivateProjection(CameraId(entry)); }
    void DeactivateProjection(std::int32_t cameraId);
    void DisposeProjectionSphere(const Entry& entry) override;
    const Entry* GetActiveProjectionSphereConfig() const;

    std::optional<model::SerializationModel::Panorama> Add360ProjectionSphere(Entry& entry);
    std::optional<model::SerializationModel::Panorama> Activated360ProjectionSphere(Entry& entry);

    // None without EXIF picture size. `configuration` none: the entry's stored one.
    std::optional<CameraDefinition> CreateCameraDefinition(
        std::int32_t cameraId, const Entry& entry, const ProjectionConfiguration* configuration) const;
    model::SerializationModel::Panorama CreatePanorama(const Entry& entry,
                                                       const ProjectionConfiguration* configuration) const;
    // An engineering vector as the saved-file schema's vector, Y and Z swapped when asked (a panorama's
    // position is saved with the height as its Y).
    static model::SerializationModel::Vector3D ToSerializationModel(const math::Vector3D& value,
                                                                    bool switchYAndZ);

    base::Generator<std::vector<std::uint8_t>> GetCameraImage(std::int32_t cameraId) override;
    std::string MappingName(const ProjectionMappingConfigurationEntry* config) const override;

protected:
    void OnDestroy() override;

private:
    void SelectAndCenterProjectionsSphere(ProjectionSphere& sphere);
    void Show(ProjectionSphere& sphere);
    const Entry* EntryOf(std::int32_t cameraId) const;

    TwoDToThreeDController& _mapping;
    // Both go with the loaded model; either may go first.
    engine::Ref<ProjectionSphereController> _sphereService;
    std::int32_t _activeCameraId = 0;
    // Not owned: the mapping's collection owns the entries.
    std::map<std::int32_t, const Entry*> _cameraToConfigMapping;
    // Scene objects of the sphere service.
    std::map<std::int32_t, engine::Ref<ProjectionSphere>> _projectionSpheres;
};

}  // namespace qzr::tools
