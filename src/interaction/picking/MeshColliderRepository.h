#pragma once

// Builds the ray colliders of a pickable part when a cast first needs them and keeps them for later
// casts: primitive colliders (edges, points, circles: for sphere casts only) from the part's shapes or
// detected in its meshes, and one mesh collider per stored mesh. Each kind has its own cache keyed by
// the mesh group's cache id, bounded to 10000 groups, least recently used out first, and dropping
// groups that no cast used for 60 seconds.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Generator.h"
#include "core/ids/CacheEntry.h"
#include "interaction/picking/RayHitInfo.h"

namespace qzr::interaction {

class IRaycastCollider;

enum class ColliderFilter : std::int32_t {
    All = 0,
    // What a plain ray needs: mesh colliders.
    RaycastOnly = 1,
};

using ColliderList = std::shared_ptr<const std::vector<std::shared_ptr<IRaycastCollider>>>;

class ColliderCache {
public:
    static constexpr double _maxColliderLifetime = 60.0;
    static constexpr std::size_t _collidersCacheSize = 10000;

    ColliderCache();

    // Refreshes the entry it finds; none for an unknown group.
    ColliderList GetCollidersFromCache(core::CacheEntry entry);
    void AddCollidersToCache(core::CacheEntry entry, ColliderList colliders);
    void RemoveFromCollidersCache(core::CacheEntry entry);

    std::size_t Count() const { return _collidersMapping.size(); }

private:
    struct EntryWithColliders {
        core::CacheEntry Entry;
        ColliderList Colliders;
        double _lastUsageTime = 0.0;
    };
    // Drops the entries, oldest first, that nothing used for 60 seconds or more.
    void Cleanup();
    void RemoveColliders(std::list<EntryWithColliders>::iterator node);

    std::list<EntryWithColliders> _collidersCache;
    std::unordered_map<core::CacheEntry, std::list<EntryWithColliders>::iterator> _collidersMapping;
};

class MeshColliderRepository {
public:
    MeshColliderRepository() = default;

    // The part's primitive colliders first, then its mesh colliders; nothing is built before the first
    // advance.
    base::Generator<std::shared_ptr<IRaycastCollider>> GetPartColliders(ObjectInfo objectInfo,
                                                                        RaycastMeshData meshData,
                                                                        std::uint32_t priority,
                                                                        ColliderFilter colliderFilter);
    // Called when the part's mesh is deleted.
    void RemoveFromCollidersCache(core::CacheEntry cacheEntry);

    const ColliderCache& PrimitivesCache() const { return _primitivesColliderCache; }
    const ColliderCache& MeshCache() const { return _meshColliderCache; }

private:
    ColliderList GeneratePrimitiveColliders(const ObjectInfo& objectInfo, const RaycastMeshData& meshData,
                                            std::uint32_t priority) const;
    ColliderList GenerateMeshColliders(const ObjectInfo& objectInfo, const RaycastMeshData& meshData,
                                       std::uint32_t priority) const;

    ColliderCache _primitivesColliderCache;
    ColliderCache _meshColliderCache;
};

}  // namespace qzr::interaction
