#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <typeindex>
#include <unordered_map>

#include "core/ids/CacheEntry.h"
#include "core/services/ObjectPool.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/shapes/ShapeNormalizers.h"

namespace qzr::model::streaming {

// A shared mesh of the mesh storage and the scale that turns its canonical shape into the requested one.
struct MeshStorageResult {
    std::shared_ptr<MeshStorage::Mesh> MeshStorageMesh;
    math::types::Vector3 Scale;
};

// Follows the removals of a mesh storage, queueing the identifiers of reclaimed meshes so that the
// owner drops its entries for them on its own thread, at its next access.
class MeshStorageCleanupListener {
public:
    explicit MeshStorageCleanupListener(std::shared_ptr<MeshStorage> meshStorage);
    virtual ~MeshStorageCleanupListener();
    MeshStorageCleanupListener(const MeshStorageCleanupListener&) = delete;
    MeshStorageCleanupListener& operator=(const MeshStorageCleanupListener&) = delete;

    void CleanupUnusedMeshes();

protected:
    void OnMeshRemoved(core::CacheEntry cacheEntry);
    // Called with _synclock held.
    virtual void RemoveCacheEntry(core::CacheEntry cacheEntry) = 0;

    std::shared_ptr<MeshStorage> _meshStorage;
    std::queue<core::CacheEntry> _meshesToRemove;
    mutable std::recursive_mutex _synclock;

private:
    core::ConcurrentEvent<core::CacheEntry>::Token _token = 0;
};

// Picks the normaliser of a shape's class from a pool of its own and builds meshes of canonical shapes.
class ShapeBroker {
public:
    static constexpr std::size_t MaxPooledNormalizers = 10;

    ShapeBroker();
    // Safe from several threads: each call takes a normaliser for itself.
    NormalizedShapeTransform GetNormalizedShapeTransform(const math::ShapeDefinition& shape);
    std::shared_ptr<MeshStorage::Mesh> CreateMeshResult(const math::ShapeDefinition& normalizedShape,
                                                        int quality, MeshStorage& storage) const;

private:
    using Pool = core::ObjectPool<std::unique_ptr<IShapeNormalizer>>;
    std::map<math::ShapeType, std::unique_ptr<Pool>> _shapeShapersMap;
    std::unique_ptr<Pool> _fallback;
};

// Orders canonical shapes: same type and quality, and defining numbers within 0.001 of each other field
// by field, count as one key.
class ShapeStorageKeyComparer {
public:
    static constexpr double CompareEpsilon = 0.001;

    struct ShapeStorageKey {
        std::int32_t Quality = 0;
        std::shared_ptr<const math::ShapeDefinition> Shape;
    };

    int Compare(const ShapeStorageKey& x, const ShapeStorageKey& y) const;
    bool operator()(const ShapeStorageKey& x, const ShapeStorageKey& y) const { return Compare(x, y) < 0; }

    static int Compare(double a, double b);
    // Whether the class has a comparison of its fields; without one no two keys are equal.
    static bool HasComparer(math::ShapeType type);
};

// Makes equal procedural shapes share one mesh: every shape is reduced to a canonical shape and a scale,
// and the canonical shape with the quality keys the identifier of the mesh made for it. Only the
// identifier is kept, so a mesh lives as long as its users hold it; the entry goes when it is reclaimed.
class ShapeStorage final : public MeshStorageCleanupListener {
public:
    using ShapeStorageKey = ShapeStorageKeyComparer::ShapeStorageKey;

    explicit ShapeStorage(std::shared_ptr<MeshStorage> meshStorage);

    // Any thread. Meshing and normalising run outside the lock.
    MeshStorageResult GetMeshStorageResult(const math::ShapeDefinition& shapeDefinition, int quality);
    math::types::Vector3 GetNormalizedShapeScale(const math::ShapeDefinition& shapeDefinition);
    void LogShapeStatistics();
    std::size_t Count() const;

protected:
    void RemoveCacheEntry(core::CacheEntry cacheEntry) override;

private:
    std::map<ShapeStorageKey, core::CacheEntry, ShapeStorageKeyComparer> _shapeMapping;
    std::unordered_map<core::CacheEntry, ShapeStorageKey> _cacheEntryMapping;
    ShapeBroker _broker;
};

}  // namespace qzr::model::streaming
