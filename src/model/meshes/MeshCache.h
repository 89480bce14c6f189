#pragma once

#include <memory>

#include "core/messages/Lifetime.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/shapes/ShapeStorage.h"

namespace qzr::model::meshes {

// The service through which everything gets meshes of procedural shapes: equal shapes, after
// normalisation, share one mesh per quality, which the caller places with the returned scale and the
// shape's own transform. Made once at start-up; ready as soon as the mesh storage is registered.
class MeshCache final : public IProceduralMeshCache {
public:
    // Waits through the initialization observer for the mesh storage.
    MeshCache();
    explicit MeshCache(std::shared_ptr<streaming::MeshStorage> storage);

    void Initialize(std::shared_ptr<streaming::MeshStorage> storage);
    bool IsInitialized() const { return _shapeStorage != nullptr; }

    // Any thread. Before the storage is known a request is an InvalidOperationError.
    streaming::MeshStorageResult GetMeshStorageResult(const math::ShapeDefinition& shape, int quality);

    // IProceduralMeshCache
    math::types::Vector3 GetNormalizedShapeScale(const math::ShapeDefinition& shape) override;
    std::shared_ptr<streaming::MeshStorage::Mesh> GetMesh(const math::ShapeDefinition& shape,
                                                          int quality) override;

    streaming::ShapeStorage* ShapeStorage() { return _shapeStorage.get(); }

private:
    streaming::ShapeStorage& Required();

    std::shared_ptr<streaming::MeshStorage> _meshStorage;
    std::unique_ptr<streaming::ShapeStorage> _shapeStorage;
    core::Lifetime _lifetime;
};

}  // namespace qzr::model::meshes
