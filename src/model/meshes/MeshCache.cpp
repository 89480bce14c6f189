/*
 * Serves meshes of procedural shapes by passing requests to a shape storage and, for drawing,
 * turning the stored mesh into an engine mesh. Both stores are built in Initialize on the same
 * mesh storage, which arrives through the constructor or later through the initialization
 * observer; until then requests throw. An engine mesh is built at the first request for a stored
 * mesh's identifier and reused until the storage reports that mesh as gone.
 */
#include "model/meshes/MeshCache.h"

#include "base/Errors.h"
#include "core/services/InitializationObserver.h"
#include "engine/render/Mesh.h"

namespace qzr::model::meshes {

MeshCache::MeshCache() {
    // The observer hands over a raw pointer; shared_from_this turns it into shared ownership, so
    // the storage must itself be held by a shared_ptr.
    core::InitializationObserver::Observe<streaming::MeshStorage>(
        [this](streaming::MeshStorage* storage) { Initialize(storage->shared_from_this()); },
        _lifetime.Token());
}

MeshCache::MeshCache(std::shared_ptr<streaming::MeshStorage> storage) {
    Initialize(std::move(storage));
}

// Null is refused before anything is changed. A second call replaces both stores, so engine meshes
// made earlier are no longer found and are built again on request.
void MeshCache::Initialize(std::shared_ptr<streaming::MeshStorage> storage) {
    if (storage == nullptr) {
        throw base::ArgumentNullError("storage");
    }
    _meshStorage = std::move(storage);
    _shapeStorage = std::make_unique<streaming::ShapeStorage>(_meshStorage);
    _engineMeshStorage = std::make_unique<EngineMeshStorage>(_meshStorage);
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

EngineMeshResult MeshCache::GetSceneMeshResult(const math::ShapeDefinition& shape, int quality) {
    const streaming::MeshStorageResult result = Required().GetMeshStorageResult(shape, quality);
    return _engineMeshStorage->GetEngineMeshResult(result);
}

std::shared_ptr<engine::Mesh> MeshCache::GetEngineMesh(
    const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh) {
    // Called only for its exception: without a mesh storage, _engineMeshStorage is null and the
    // next line would dereference it.
    Required();
    return _engineMeshStorage->GetEngineMesh(mesh);
}

EngineMeshStorage::EngineMeshStorage(std::shared_ptr<streaming::MeshStorage> meshStorage)
    : streaming::MeshStorageCleanupListener(std::move(meshStorage)) {}

EngineMeshResult EngineMeshStorage::GetEngineMeshResult(const streaming::MeshStorageResult& meshResult) {
    return {meshResult.MeshStorageMesh, meshResult.Scale, GetEngineMesh(meshResult.MeshStorageMesh)};
}

std::shared_ptr<engine::Mesh> EngineMeshStorage::GetEngineMesh(
    const std::shared_ptr<streaming::MeshStorage::Mesh>& mesh) {
    // Cleanup comes before the lookup because it can erase entries, and the reference taken below
    // must stay valid until the return.
    CleanupUnusedMeshes();
    if (mesh == nullptr) {
        throw base::ArgumentNullError("mesh");
    }
    // A miss inserts a null entry, which means "not built yet". If building throws, the null stays
    // and the next request tries again.
    auto& entry = _meshes[mesh->Id()];
    if (entry == nullptr) {
        entry = CreateEngineMesh(*mesh);
    }
    return entry;
}

std::shared_ptr<engine::Mesh> EngineMeshStorage::CreateEngineMesh(const streaming::MeshStorage::Mesh& mesh) {
    auto engineMesh = std::make_shared<engine::Mesh>();
    // Clearing keeps the vectors' capacity, so later builds seldom allocate. As the buffers are
    // members, two builds must never overlap.
    _temporaryVertices.clear();
    _temporaryNormals.clear();
    _temporaryIndices.clear();
    {
        const auto vertices = mesh.Vertices()->Synchronized();
        _temporaryVertices.assign(vertices.begin(), vertices.end());
    }
    {
        const auto normals = mesh.Normals()->Synchronized();
        _temporaryNormals.reserve(static_cast<std::size_t>(normals.Count()));
        for (const auto& normal : normals) {
            // Stored normals are packed; the engine takes plain vectors, so each is unpacked here.
            _temporaryNormals.push_back(normal.ToVector());
        }
    }
    {
        const auto indices = mesh.Indices()->Synchronized();
        _temporaryIndices.assign(indices.begin(), indices.end());
    }
    engineMesh->SetVertices(_temporaryVertices);
    // A mesh without one normal per vertex gets none rather than a list the engine refuses.
    if (_temporaryNormals.size() == _temporaryVertices.size()) {
        engineMesh->SetNormals(_temporaryNormals);
    }
    engineMesh->SetTriangles(_temporaryIndices, 0);
    return engineMesh;
}

void EngineMeshStorage::RemoveCacheEntry(core::CacheEntry cacheEntry) {
    // The engine mesh goes with its last user; a sketch item still showing it keeps it until then.
    _meshes.erase(cacheEntry);
}

}  // namespace qzr::model::meshes
