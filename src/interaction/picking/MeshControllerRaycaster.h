#pragma once

// The raycaster of the loaded 3D plant model: its candidates are the parts whose octree boxes the ray
// (or the thickened ray of a sphere cast) meets; a part's colliders are built from its loaded mesh and
// dropped when the mesh controller deletes that mesh.

#include "interaction/camera/LoadedModelServices.h"
#include "interaction/picking/BaseRaycaster.h"
#include "model/ids/PartInfo.h"

namespace qzr::model::render {
class MeshController;
}

namespace qzr::interaction {

class MeshControllerRaycaster final : public BaseRaycaster<model::streaming::PartInfo> {
public:
    // Picks the parts of `model`'s octree whose meshes `meshController` holds; hits that `clipping` hides
    // are left out.
    MeshControllerRaycaster(const model::render::MeshController* meshController,
                            std::shared_ptr<MeshColliderRepository> colliderRepository,
                            LoadedModelServices model, ClippingSource clipping);
    // Stops dropping the colliders of deleted meshes.
    ~MeshControllerRaycaster() override;

    // The part's object and geometry; false with empty values when the part is not loaded.
    static bool GetMeshData(const model::streaming::PartIdentifier& partIdentifier, ObjectInfo& objectInfo,
                            RaycastMeshData& meshData, const model::render::MeshController& meshController);

protected:
    std::uint32_t GetPriority() const override { return 0; }
    bool GetMeshData(const model::streaming::PartInfo& identifier, ObjectInfo& objectInfo,
                     RaycastMeshData& meshData) const override;
    base::Generator<model::streaming::PartInfo> ObjectInfoObjectSource(ObjectInfo objectInfo) const override;
    base::Generator<model::streaming::PartInfo> SpherecastObjectSource(
        math::types::Ray ray, RadiusFunction radiusFunction) const override;
    base::Generator<model::streaming::PartInfo> RaycastObjectSource(math::types::Ray ray) const override;
    math::types::Bounds GetBounds(const model::streaming::PartInfo& identifier) const override {
        return identifier.Bounds();
    }

private:
    const model::render::MeshController* _meshController;
    std::shared_ptr<MeshColliderRepository> _colliders;
    LoadedModelServices _model;
    std::uint64_t _deletedToken = 0;
};

}  // namespace qzr::interaction
