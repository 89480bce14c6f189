#include "model/meshes/MeshCache.h"

#include "base/Errors.h"
#include "core/services/InitializationObserver.h"

namespace qzr::model::meshes {

MeshCache::MeshCache() {
    core::InitializationObserver::Observe<streaming::MeshStorage>(
        [this](streaming::MeshStorage* storage) { Initialize(storage->shared_from_this()); },
        _lifetime.Token());
}

MeshCache::MeshCache(std::shared_ptr<streaming::MeshStorage> storage) {
    Initialize(std::move(storage));
}

void MeshCache::Initialize(std::shared_ptr<streaming::MeshStorage> storage) {
    if (storage == nullptr) {
        throw base::ArgumentNullError("storage");
    }
    _meshStorage = std::move(storage);
    _shapeStorage = std::make_unique<streaming::ShapeStorage>(_meshStorage);
}

streaming::ShapeStorage& MeshCache::Required() {
    if (_shapeStorage == nullptr) {
        throw base::InvalidOperationError("The mesh cache has no mesh storage yet");
    }
    return *_shapeStorage;
}

streaming::MeshStorageResult MeshCache::GetMeshStorageResult(const math::ShapeDefinition& shape,
                                                             int quality) {
    return Required().GetMeshStorageResult(shape, quality);
}

math::types::Vector3 MeshCache::GetNormalizedShapeScale(const math::ShapeDefinition& shape) {
    return Required().GetNormalizedShapeScale(shape);
}

std::shared_ptr<streaming::MeshStorage::Mesh> MeshCache::GetMesh(const math::ShapeDefinition& shape,
                                                                 int quality) {
    return Required().GetMeshStorageResult(shape, quality).MeshStorageMesh;
}

}  // namespace qzr::model::meshes
