#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/messages/Lifetime.h"
#include "model/files/ProceduralMeshCache.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/shapes/ShapeStorage.h"

namespace qzr::engine {
class Mesh;
}

namespace qzr::model::meshes {

// A shared mesh of the mesh storage, its engine mesh and the scale that places it at the requested size.
struct EngineMeshResult {
    std::shared_ptr<streaming::MeshStorage::Mesh> MeshStorageMesh;
    math::types::Vector3 Scale;
    std::shared_ptr<engine::Mesh> EngineMesh;
};

// Turns a mesh of the mesh storage into an engine mesh once and hands the same one to everything that
// shows that mesh. Only the identifier is kept: when the storage reclaims the mesh, the engine mesh is
// dropped at the next access. Main thread only, apart from the storage's removal notices.
class EngineMeshStorage final : public streaming::MeshStorageCleanupListener {
public:
    explicit EngineMeshStorage(std::shared_ptr<streaming::MeshStorage> meshStorage);

    EngineMeshResult GetEngineMeshResult(const streaming::MeshStorageResult& meshResult);
    std::shared_ptr<engine::Mesh> GetEngineMesh(const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh);
    std::size_t Count() const { return _meshes.size(); }

protected:
    void RemoveCacheEntry(core::CacheEntry cacheEntry) override;

private:
    std::shared_ptr<engine::Mesh> CreateEngineMesh(const streaming::MeshStorage::Mesh& mesh);

    std::unordered_map<core::CacheEntry, std::shared_ptr<engine::Mesh>> _meshes;
    // Reused for every engine mesh built.
    std::vector<math::types::Vector3> _temporaryVertices;
    std::vector<math::types::Vector3> _temporaryNormals;
    std::vector<std::int32_t> _temporaryIndices;
};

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

    // Main thread only: the shared mesh of the shape with its engine mesh (the mesh the scene draws), made
    // once per shared mesh, and the scale that gives it the shape's size.
    EngineMeshResult GetSceneMeshResult(const math::ShapeDefinition& shape, int quality);
    std::shared_ptr<engine::Mesh> GetEngineMesh(const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh);
    EngineMeshStorage* EngineMeshes() { return _engineMeshStorage.get(); }

    streaming::ShapeStorage* ShapeStorage() { return _shapeStorage.get(); }

private:
    streaming::ShapeStorage& Required();

    std::shared_ptr<streaming::MeshStorage> _meshStorage;
    std::unique_ptr<streaming::ShapeStorage> _shapeStorage;
    std::unique_ptr<EngineMeshStorage> _engineMeshStorage;
    core::Lifetime _lifetime;
};

}  // namespace qzr::model::meshes
