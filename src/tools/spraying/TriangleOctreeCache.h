#pragma once

// The triangle octrees of the laser-scan parts sprayed lately. The first spray on a part scans its mesh
// and asks for its octree, which a worker builds meanwhile; later sprays on the part search the octree.
// At most 50 octrees are kept, each dropped 60 seconds after its last use or when a newer one needs the
// place of the least recently used.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/jobs/Routine.h"
#include "model/ids/PartIdentifier.h"
#include "model/streaming/MeshStorage.h"
#include "shared/collections/Octree.h"

namespace qzr::tools::spraying {

using TriangleOctree = shared::Octree<std::int32_t>;

// The octree of a mesh's triangles: the items are TriangleIndex values (3k for triangle k), each stored
// with its triangle's box. Null for a mesh without triangles.
std::shared_ptr<const TriangleOctree> CreateTriangleOctree(const model::streaming::MeshStorage::Mesh& mesh);

struct TriangleOctreeCacheEntry {
    model::streaming::PartIdentifier PartIdentifier;
    // None when the build produced nothing: the part is then scanned.
    std::shared_ptr<const TriangleOctree> Octree;
    float _lastUsageTime = 0.0F;

    void RefreshLastUsage();
    bool IsValid() const;
};

// Builds one mesh's octree on a worker; its routine steps once a frame until the build ends, then hands
// the octree (or none) to the callback once.
class TriangleOctreeLoader {
public:
    TriangleOctreeLoader(std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh,
                         std::function<void(std::shared_ptr<const TriangleOctree>)> callback);
    bool IsRunning() const { return _isRunning; }
    bool IsFinished() const { return _isFinished; }
    core::Routine Execute();

private:
    std::shared_ptr<const model::streaming::MeshStorage::Mesh> _mesh;
    std::function<void(std::shared_ptr<const TriangleOctree>)> _callback;
    bool _isRunning = false;
    bool _isFinished = false;
};

class TriangleOctreeCache {
public:
    static constexpr float _maxLifetime = 60.0F;
    static constexpr std::size_t _maxSize = 50;

    TriangleOctreeCache();
    ~TriangleOctreeCache();
    TriangleOctreeCache(const TriangleOctreeCache&) = delete;
    TriangleOctreeCache& operator=(const TriangleOctreeCache&) = delete;

    // The part's octree (none while it is built, or when it could not be built); a hit counts as a use.
    std::shared_ptr<const TriangleOctree> GetOctree(const model::streaming::PartIdentifier& part);
    // Starts building the part's octree unless it is built, being built or cached.
    void AddEntry(const model::streaming::PartIdentifier& part,
                  std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh);
    void Cleanup();

    std::size_t Count() const { return _octreeMapping.size(); }
    bool IsLoading(const model::streaming::PartIdentifier& part) const {
        return _loadingOctrees.contains(part);
    }
    bool Contains(const model::streaming::PartIdentifier& part) const {
        return _octreeMapping.contains(part);
    }
    // The completion of a build; public for tests of the eviction.
    void OnOctreeBuilt(const model::streaming::PartIdentifier& part,
                       std::shared_ptr<const TriangleOctree> octree);

private:
    using Node = std::list<TriangleOctreeCacheEntry>::iterator;
    void RemoveEntry(Node node);

    std::list<TriangleOctreeCacheEntry> _octreeCache;
    std::unordered_map<model::streaming::PartIdentifier, Node> _octreeMapping;
    std::unordered_set<model::streaming::PartIdentifier> _loadingOctrees;
    // Expires with the cache, so that a build ending later hands its octree to nobody.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::tools::spraying
