/*
 * Supplies the raycasting base class with candidate parts of the loaded model and with their
 * geometry. Casts take candidates from the octree, a given object takes them from the element
 * storage, and GetMeshData then fetches a candidate's meshes and shapes from the mesh controller.
 * The candidate sources are lazy and end without a result while the model data they need is
 * absent. For as long as the raycaster lives, a subscription removes the colliders of deleted
 * meshes from the shared repository.
 */
#include "interaction/picking/MeshControllerRaycaster.h"

#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshController.h"

namespace qzr::interaction {

namespace {

using model::streaming::PartIdentifier;
using model::streaming::PartInfo;

// Null when there is no element registry; the sources then yield nothing.
model::elements::ElementStorage* ThreeDStorage(const LoadedModelServices& model) {
    auto* registry = LoadedModelServices::Ask(model.Elements);
    return registry == nullptr ? nullptr : &registry->GetThreeDElementStorage();
}

// Null when there is no repository or when the repository has no octree yet, which callers treat
// alike.
const shared::Octree<PartIdentifier>* PartOctree(const LoadedModelServices& model) {
    const auto* repository = LoadedModelServices::Ask(model.Octree);
    return repository == nullptr ? nullptr : repository->Octree();
}

}  // namespace

// The repository is copied into the base, not moved, because _colliders is initialised from the
// same parameter afterwards.
MeshControllerRaycaster::MeshControllerRaycaster(const model::render::MeshController* meshController,
                                                 std::shared_ptr<MeshColliderRepository> colliderRepository,
                                                 LoadedModelServices model, ClippingSource clipping)
    : BaseRaycaster(colliderRepository, std::move(clipping)),
      _meshController(meshController),
      _colliders(colliderRepository),
      _model(std::move(model)) {
    // The handler holds a plain pointer, which is valid because _colliders owns a share of the
    // repository until after the destructor has unsubscribed. The event belongs to the class, not
    // to _meshController.
    _deletedToken = model::render::MeshController::OnPartMeshDeleted().Subscribe(
        [colliders = _colliders.get()](core::CacheEntry entry) {
            colliders->RemoveFromCollidersCache(entry);
        });
}

MeshControllerRaycaster::~MeshControllerRaycaster() {
    // Must happen here: members are destroyed after this body, so the handler is gone before
    // _colliders lets go of the repository.
    model::render::MeshController::OnPartMeshDeleted().Unsubscribe(_deletedToken);
}

// Writes both outputs on either path, so a caller that reuses its variables does not keep the
// previous part's data after a failure.
bool MeshControllerRaycaster::GetMeshData(const PartIdentifier& partIdentifier, ObjectInfo& objectInfo,
                                          RaycastMeshData& meshData,
                                          const model::render::MeshController& meshController) {
    const auto loaded = meshController.GetMeshData(partIdentifier);
    if (!loaded || loaded->MeshGroup == nullptr) {
        objectInfo = ObjectInfo();
        meshData = RaycastMeshData();
        return false;
    }
    objectInfo = ObjectInfo(partIdentifier);
    // Left unset when the part has no shape list, which makes the repository detect edges in the
    // meshes instead.
    std::optional<std::vector<model::streaming::ShapeWithTransform>> shapes;
    if (const auto list = meshController.GetShapeDefinitions(partIdentifier)) {
        shapes = model::streaming::ShapeList::Shapes(list);
    }
    meshData = RaycastMeshData(loaded->MeshGroup, std::move(shapes));
    return true;
}

bool MeshControllerRaycaster::GetMeshData(const PartInfo& identifier, ObjectInfo& objectInfo,
                                          RaycastMeshData& meshData) const {
    return GetMeshData(identifier.PartIdentifier(), objectInfo, meshData, *_meshController);
}

// A mesh part yields itself, an element yields its parts in order (three parts give 0, 1 and 2),
// and other object types yield nothing. The object is taken by value so that the reference to its
// part identifier stays valid while the generator is suspended.
base::Generator<PartInfo> MeshControllerRaycaster::ObjectInfoObjectSource(ObjectInfo objectInfo) const {
    auto* storage = ThreeDStorage(_model);
    if (storage == nullptr) {
        co_return;
    }
    if (objectInfo.ObjectType == ObjectType::MeshPart) {
        const PartIdentifier& part = objectInfo.PartIdentifier;
        co_yield storage->GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId);
    } else if (objectInfo.ObjectType == ObjectType::Element) {
        const auto properties = storage->GetElementProperties(objectInfo.ElementId);
        for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
            co_yield properties.GetPartInfo(part);
        }
    }
}

// Needs both services: the octree returns part identifiers, and the storage turns each into the
// PartInfo that the base class works with.
base::Generator<PartInfo> MeshControllerRaycaster::SpherecastObjectSource(
    math::types::Ray ray, RadiusFunction radiusFunction) const {
    auto* storage = ThreeDStorage(_model);
    const auto* octree = PartOctree(_model);
    if (storage == nullptr || octree == nullptr) {
        co_return;
    }
    for (const PartIdentifier& part : octree->FindPossibleItemsHitBySphereRay(ray, radiusFunction)) {
        co_yield storage->GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId);
    }
}

// The same path as for sphere casts, but with a ray that has no radius.
base::Generator<PartInfo> MeshControllerRaycaster::RaycastObjectSource(math::types::Ray ray) const {
    auto* storage = ThreeDStorage(_model);
    const auto* octree = PartOctree(_model);
    if (storage == nullptr || octree == nullptr) {
        co_return;
    }
    for (const PartIdentifier& part : octree->FindPossibleItemsHitByRay(ray)) {
        co_yield storage->GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId);
    }
}

}  // namespace qzr::interaction
